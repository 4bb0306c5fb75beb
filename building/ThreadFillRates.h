#pragma once

#include "common/ui/Worker.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class KladrTree;
class RateBandWriter;

// Spreads the rate texts of municipalities onto their objects: for every settlement of each
// municipality and every functional group, the rates of the group's rate row are written into
// Buildings.Rate and Buildings.NewRate of the settlement's objects of that group. Each settlement
// and group is kept or undone as a whole, so a stop or a failure keeps what was finished and
// never half a scale. A rate text that cannot be spread is asked about before the municipality is
// begun (Yes: the group's other text is still written; No: the command ends, the municipality
// untouched), a statement the database refuses when it comes (Yes: the next group; No: the command
// ends); any other failure ends the command and is shown.
class TFillObjectsRates : public Worker {
    Q_OBJECT
public:
    TFillObjectsRates(Pass pass, QObject* owner = nullptr);

    // Inputs, set before start(): the municipalities in the order they are treated, and the
    // region tree for the settlements' addresses in the progress label (may be null).
    QList<int> Municipalities;
    std::shared_ptr<const KladrTree> RegionTree;

    // Read after the end: whether any object's rate was written, and whether the user ended the
    // command (the progress dialog's button or No to the question).
    bool Written() const { return m_written; }
    bool Stopped() const { return m_stopped; }

protected:
    void Execute() override;

private:
    class PairBatch;

    // A failure of a group: asks whether to go on, saying what each answer leaves unwritten; false
    // (and Stopped) when the answer is No.
    bool AskToGoOn(int group, const QString& cause, const QString& yesLoses, const QString& noLoses);
    // One municipality (moreFollow: others come after it); false when the command ends.
    bool FillMunicipality(int moId, bool moreFollow, RateBandWriter& writer, PairBatch& batch);

    std::atomic<bool> m_written = false;
    std::atomic<bool> m_stopped = false;
};
