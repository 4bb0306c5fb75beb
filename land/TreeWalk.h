#pragma once

#include "common/kladr/formTreeKLADR.h"

#include <QString>

#include <functional>

class TfrmKLADR;

// The walk of the land users' exports through the region tree: it starts at the node of the
// frame's code, and while it lives the tree reports each next node to that frame (as a choice of
// the user would, through `changed`), whichever frame opened the tree last. The tree's previous
// handler is restored at the end, so no other tab's address changes.
class TreeWalk {
public:
    TreeWalk(TfrmKLADR* frame, std::function<void(const QString& code)> changed);
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // The frame shows the region itself (the tree's first node), or nothing.
    bool AtRegion() const;
    // Moves to the next node of the tree; false after the last one.
    bool Next();

private:
    TfrmKLADR* m_frame;
    TfrmTreeKLADR::SelectHandler m_previous;
};
