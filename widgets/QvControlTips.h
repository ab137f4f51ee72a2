// Help tips for the toolkit's own controls on a panel (drop-down lists,
// lists, text fields, check boxes, spin controls...), which the program's
// owner-drawn controls post themselves.
#pragma once

class wxWindow;

// The pointer entering `control` or moving over it posts the tip named
// after `named` (the control itself, or the control of the program's own
// that it is a part of), and leaving it posts "none". A native control
// under GTK takes the pointer in widgets of its own inside it (the button
// of a drop-down list, the rows of a list, the arrows of a spin control),
// which the toolkit's enter and leave events never report: every one of
// them is followed. Leaving for another part of the same control, or for a
// pop-up it opens (a drop-down list's entries), keeps the tip.
void QvPostTipsOver(wxWindow& control, wxWindow& named);
