/*
 * Borrows the selection handler of the shared region tree for the lifetime of one object: the
 * constructor saves the handler and installs its own, the destructor puts the saved one back.
 * Walks that overlap must therefore end in reverse order.
 */
#include "land/TreeWalk.h"

#include "common/kladr/frameKLADR.h"

#include <QTreeWidget>

TreeWalk::TreeWalk(TfrmKLADR* frame, std::function<void(const QString& code)> changed) : m_frame(frame) {
    if (!frmTreeKLADR) return;
    m_previous = frmTreeKLADR->OnSelect;
    // Done before the new handler is in place, so this positioning cannot reach `changed`.
    frmTreeKLADR->SelectKLADR(frame->GetKLADR());
    frmTreeKLADR->OnSelect = [frame, changed = std::move(changed)](TfrmTreeKLADR*, const QString& code,
                                                                   const QString&) {
        frame->SetKLADR(code);
        changed(code);
    };
}

TreeWalk::~TreeWalk() {
    if (frmTreeKLADR) frmTreeKLADR->OnSelect = m_previous;
}

bool TreeWalk::AtRegion() const {
    // A code the tree does not hold leaves no node to walk on from.
    if (!frmTreeKLADR || !frmTreeKLADR->Codes().contains(m_frame->GetKLADR())) return true;
    return frmTreeKLADR->NodeCount() > 0 && frmTreeKLADR->TreeKLADR->currentItem() == frmTreeKLADR->NodeAt(0);
}

bool TreeWalk::Next() {
    return frmTreeKLADR && frmTreeKLADR->SelectNext();
}
