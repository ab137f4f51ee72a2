/*
 * Gives the event type its one definition; the header only declares it.
 */
#include "tools/gui/QvToolEvent.h"

wxDEFINE_EVENT(QV_TOOL_EVT, QvToolEvent);
