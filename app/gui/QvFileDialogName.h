// The name a save dialog offers, as the user types over it.
#pragma once

class wxFileDialog;

// Makes the whole name in the save dialog's name field the selection each
// time the field takes the focus, its first time when the dialog comes up
// among them. The toolkit selects only the part before the name's last dot,
// so a name typed over an offered "a.v2" kept ".v2" behind it ("retopo
// final.qvs.v2"); with all of it selected, the name typed is the name
// written. Call after the dialog is built and its name set, before it is
// shown; a dialog that is not the toolkit's own is left as it is.
void QvSelectWholeNameOnFocus(wxFileDialog& dialog);
