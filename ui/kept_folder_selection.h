// Keeps the folder the user chose selected in a live folder tree.
#pragma once

#include <QObject>
#include <QString>

class QFileSystemModel;
class QTreeView;

namespace orvela {

// The model drops and adds rows whenever folders come and go; a row it drops may even be
// that of a folder still there (its listing raced with folders made beside it), and the view
// then moves the selection to a neighbour. The user's choice is kept by path instead: after
// every change of the model the view shows it selected again, or nothing while it is gone.
class KeptFolderSelection : public QObject {
 public:
  // Gives view its model: the model's notices must reach this object first and last.
  KeptFolderSelection(QTreeView* view, QFileSystemModel* model);

 private:
  void ModelChanges();
  void ModelChanged();
  void SelectionChanged();

  QTreeView* view_;
  QFileSystemModel* model_;
  QString chosen_;    // "" when the user chose nothing
  int changing_ = 0;  // inside a change of the model: selection changes are not the user's
  bool restoring_ = false;
};

}  // namespace orvela
