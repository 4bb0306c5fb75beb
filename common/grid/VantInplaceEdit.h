#pragma once

#include "common/db/EditFormatRefusal.h"

#include <QClipboard>
#include <QFrame>
#include <QVariant>
#include <optional>
#include <vector>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QLineEdit;
class QListWidget;
class QToolButton;
class TVantDBGrid;

// The grid's in-place editor: a line edit over the current cell, with a drop-down button for a
// pick list or a lookup list, or an ellipsis button handed to the tab (OnEditButtonClick).
class TVantInplaceEdit : public QFrame {
    Q_OBJECT
public:
    enum class Style { Simple, PickList, Ellipsis };

    explicit TVantInplaceEdit(TVantDBGrid* grid, QWidget* parent);

    // Takes the current column's style, alignment, read-only flag and display text.
    void UpdateContents();
    Style EditStyle() const { return m_style; }
    bool UseLookupList = false;

    QString Text() const;
    void SetText(const QString& text);
    bool Modified() const;
    // Not modified: the editor holds the value as shown again (a new cell's, or the one written).
    void SetModified(bool modified);
    // What `text` stands for in this editor: an edit of the value as shown, or a new value. A key
    // or a paste that replaces the whole text (offered whole, selected, or emptied) makes a new
    // value, and so does every later change until the editor shows a value again; `entering`: the
    // text a key or a paste is about to make. A text back at the shown one is that value again.
    db::EnteredText EnteredAs(const QString& text, bool entering) const;
    QLineEdit* LineEdit() const { return m_edit; }
    QToolButton* Button() const { return m_button; }

    // The drop-down list (pick list or lookup list).
    void DropDown();
    void CloseUp(bool accept);
    bool ListVisible() const;
    QListWidget* List() const { return m_list; }
    // The hint of the lookup list at a point of its viewport: the row's text when it is wider
    // than the list, else empty. The pick list gives no hints.
    QString LookupHintAt(const QPoint& listViewportPos) const;
    // Shows the editor's text replaced by a typed key; a read-only editor takes none.
    void StartTyping(QKeyEvent* event);
    // The user asked for the caret (a double-click, F2, Enter on the whole text): it stands at
    // position (the end when -1), no part of the text is selected, and clicks place it from now on.
    void PlaceCaret(int position = -1);
    // Every way of pasting comes here: Ctrl+V, Shift+Insert, the context menu's command, and a
    // middle-click (the X selection) at a point of the line edit. A spreadsheet cell's text comes
    // without the line break and blanks around it; a paste with nothing else changes nothing.
    // While the editor offers its whole text the paste replaces it, as typing does; once the user
    // typed or asked for the caret it goes in at the caret, or at the middle-click's point.
    void Paste(QClipboard::Mode mode, std::optional<QPoint> at = std::nullopt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buttonClicked();
    void prepareList();
    bool forwardToGrid(QKeyEvent* event);
    bool replacesWholeText() const;
    void noteEntry();
    void showLookupHint(const QPoint& listViewportPos);
    bool editMouseEvent(QMouseEvent* event);
    bool middleClickEvent(QMouseEvent* event);
    void showContextMenu(QContextMenuEvent* event);

    TVantDBGrid* m_grid;
    QLineEdit* m_edit;
    QToolButton* m_button;
    QListWidget* m_list;
    std::vector<QVariant> m_lookupKeys;
    Style m_style = Style::Simple;
    bool m_typing = false; // a key handed on by StartTyping is on its way to the line edit
    // The user typed into this cell's text or asked for the caret: clicks place the caret, as in
    // any text field. Until then the whole text stays selected; a new cell's text clears it.
    bool m_placesCaret = false;
    bool m_pressTaken = false; // the left button went down on a press the editor kept for itself
    QString m_shownText;       // the value as shown, which the editor started from
    bool m_newValue = false;   // a key or a paste replaced the whole shown text
};
