#pragma once

#include "common/ui/IdChooser.h"

#include <functional>

namespace db {
class Connection;
}

// The land-category chooser the settings page and the tab forms embed: one drop-down list of the
// categories of the project database, each item carrying the category's ID.
class TfrmCategory : public TIdChooser {
    Q_OBJECT
public:
    // sender, category id (-1 for none)
    using ChangeHandler = std::function<void(TfrmCategory* sender, int categoryId)>;

    explicit TfrmCategory(QWidget* parent = nullptr);

    // Refills the list from the Categories table of the open project database (dm's connection),
    // ordered by ID. While no database is open the list keeps what it holds.
    void FillList();
    void FillList(db::Connection& connection);

    // Adds an item with its id at the end (the plots tab adds "Все категории" with -1).
    void AddItem(const QString& text, int categoryId);

    // The id of the selected item, -1 when nothing is selected.
    int GetCategoryID() const { return SelectedId(); }
    // Selects the first item with this id; none when there is no such item. Fires no OnChange.
    void SetCategoryID(int categoryId) { SelectId(categoryId); }

    ChangeHandler OnChange;

protected:
    void Fire(int categoryId) override;
};
