#include "widgets/QvControlTips.h"

#include <wx/window.h>

#include "widgets/QvEvents.h"

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
#include <gtk/gtk.h>
#define QV_TIPS_FROM_GTK 1
#endif

namespace {

// Whether the screen point lies on the window.
bool Within(const wxWindow& window, int x, int y) {
  return window.IsShownOnScreen() && window.GetScreenRect().Contains(x, y);
}

#ifdef QV_TIPS_FROM_GTK

gboolean OnGtkEnter(GtkWidget*, GdkEventCrossing*, gpointer named) {
  PostTip(static_cast<wxWindow*>(named)->GetName());
  return FALSE;
}

gboolean OnGtkMotion(GtkWidget*, GdkEventMotion*, gpointer named) {
  PostTip(static_cast<wxWindow*>(named)->GetName());
  return FALSE;
}

gboolean OnGtkLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  const auto* named = static_cast<const wxWindow*>(data);
  // A grab (a drop-down list's pop-up opening) takes the pointer without
  // its leaving the control.
  if (event->mode != GDK_CROSSING_NORMAL) return FALSE;
  if (!Within(*named, static_cast<int>(event->x_root), static_cast<int>(event->y_root)))
    PostTip("none");
  return FALSE;
}

void FollowPointer(GtkWidget* widget, gpointer named) {
  gtk_widget_add_events(widget,
                        GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnGtkEnter), named);
  g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnGtkMotion), named);
  g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnGtkLeave), named);
  // Inner widgets too, the toolkit's internal ones among them.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FollowPointer, named);
}

#endif

}  // namespace

void QvPostTipsOver(wxWindow& control, wxWindow& named) {
#ifdef QV_TIPS_FROM_GTK
  if (GtkWidget* widget = control.GetHandle()) {
    FollowPointer(widget, &named);
    return;
  }
#endif
  wxWindow* name = &named;
  control.Bind(wxEVT_ENTER_WINDOW, [name](wxMouseEvent& event) {
    PostTip(name->GetName());
    event.Skip();
  });
  control.Bind(wxEVT_MOTION, [name](wxMouseEvent& event) {
    PostTip(name->GetName());
    event.Skip();
  });
  control.Bind(wxEVT_LEAVE_WINDOW, [name](wxMouseEvent& event) {
    if (!Within(*name, wxGetMousePosition().x, wxGetMousePosition().y)) PostTip("none");
    event.Skip();
  });
}
