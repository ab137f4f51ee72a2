// Adds the resource handlers of the option controls to the toolkit's XRC
// system; the caller registers the toolkit's own first. Adds them once
// however often it is called.
#pragma once

void QvRegisterOptionHandlers();
