#include "app/gui/QvFileDialogName.h"

#include <wx/filedlg.h>

#include <cstring>

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
#include <gtk/gtk.h>
#define QV_NAME_FROM_GTK 1
#endif

namespace {

#ifdef QV_NAME_FROM_GTK

// After the field's own focus handler, which selects the name up to its
// last dot.
void SelectWholeName(GtkWidget* entry, gpointer) {
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}

// The file chooser's name field is a private entry type of the toolkit,
// reached among the dialog's inner widgets by its type's name.
void FollowNameFields(GtkWidget* widget, gpointer found) {
  if (GTK_IS_ENTRY(widget) && std::strcmp(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") == 0) {
    g_signal_connect_after(widget, "grab-focus", G_CALLBACK(SelectWholeName), nullptr);
    ++*static_cast<int*>(found);
  }
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), FollowNameFields, found);
}

#endif

}  // namespace

void QvSelectWholeNameOnFocus(wxFileDialog& dialog) {
#ifdef QV_NAME_FROM_GTK
  if (GtkWidget* widget = dialog.GetHandle()) {
    int found = 0;
    FollowNameFields(widget, &found);
  }
#else
  (void)dialog;
#endif
}
