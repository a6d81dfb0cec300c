/*
 * Keeps one folder selected in a file system tree while the model inserts, removes, rearranges or
 * resets rows. SelectionChanged records the chosen folder's path, each about-to signal raises a
 * nesting counter, and the matching done signal lowers it and reselects that path once it reaches
 * zero.
 */
#include "ui/kept_folder_selection.h"

#include <QFileSystemModel>
#include <QTreeView>

namespace orvela {

KeptFolderSelection::KeptFolderSelection(QTreeView* view, QFileSystemModel* model)
    : QObject(view), view_(view), model_(model) {
  // Before the view's own handlers, which move the selection off a row about to go.
  connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { ModelChanges(); });
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ModelChanges(); });
  connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { ModelChanges(); });
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ModelChanges(); });
  view->setModel(model);
  // After the view's and its selection model's handlers, so that the restored selection stays.
  connect(model, &QAbstractItemModel::rowsInserted, this, [this] { ModelChanged(); });
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { ModelChanged(); });
  connect(model, &QAbstractItemModel::layoutChanged, this, [this] { ModelChanged(); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { ModelChanged(); });
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { SelectionChanged(); });
}

void KeptFolderSelection::ModelChanges() {
  // Counts nested changes so that the selection is reapplied only after the outermost change ends.
  ++changing_;
}

void KeptFolderSelection::ModelChanged() {
  if (changing_ > 0) --changing_;
  if (changing_ > 0 || chosen_.isEmpty()) return;
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  const QModelIndex chosen = model_->index(chosen_);
  // Nothing is done when the chosen row alone is selected; if the folder is gone from the model,
  // the selection is cleared.
  if (selected.size() == 1 && selected.first() == chosen) return;
  // Keeps SelectionChanged from recording the reselection that this triggers.
  restoring_ = true;
  if (chosen.isValid())
    view_->selectionModel()->setCurrentIndex(
        chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    view_->selectionModel()->clearSelection();
  restoring_ = false;
}

void KeptFolderSelection::SelectionChanged() {
  if (changing_ > 0 || restoring_) return;
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  // Selections made during changes or restoring are ignored; an empty selection forgets the
  // folder.
  chosen_ = selected.isEmpty() ? QString() : model_->filePath(selected.first());
}

}  // namespace orvela
