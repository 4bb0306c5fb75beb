#include "common/excel/FilterButtons.h"

#include "common/excel/Biff8Data.h"
#include "common/excel/Biff8Records.h"

namespace biff8 {

namespace {

// Office drawing records: a header of version and instance, type and length, then the data;
// a container (version 0xF) holds further records.
namespace art {
inline constexpr std::uint16_t DggContainer = 0xF000;
inline constexpr std::uint16_t DgContainer = 0xF002;
inline constexpr std::uint16_t SpgrContainer = 0xF003;
inline constexpr std::uint16_t SpContainer = 0xF004;
inline constexpr std::uint16_t Dgg = 0xF006;
inline constexpr std::uint16_t Dg = 0xF008;
inline constexpr std::uint16_t Spgr = 0xF009;
inline constexpr std::uint16_t Sp = 0xF00A;
inline constexpr std::uint16_t Opt = 0xF00B;
inline constexpr std::uint16_t ClientAnchor = 0xF010;
inline constexpr std::uint16_t ClientData = 0xF011;
inline constexpr std::uint16_t SplitMenuColors = 0xF11E;
inline constexpr std::uint16_t kContainer = 0xF;
} // namespace art

// Shape numbers of drawing n begin at n * 1024; the first shape of a drawing is its group.
constexpr std::uint32_t kDrawing = 1;
constexpr std::uint32_t kFirstShape = kDrawing * 1024;
constexpr std::uint16_t kShapeGroup = 0x0001, kShapePatriarch = 0x0004, kShapeAnchored = 0x0200, kShapeTyped = 0x0800;
constexpr std::uint16_t kShapeTypeNone = 0, kShapeTypeHostControl = 201;

// OBJ record: its parts and what a filter button is.
constexpr std::uint16_t kFtEnd = 0x0000, kFtSbs = 0x000C, kFtLbsData = 0x0013, kFtCmo = 0x0015;
constexpr std::uint16_t kObjComboBox = 0x0014;
constexpr std::uint16_t kObjLocked = 0x0001, kObjUiObject = 0x0100, kObjAutoLoad = 0x2000;
// The list part of a combo box has no fixed size: readers read it up to the end part.
constexpr std::uint16_t kLbsDataOpenSize = 0x1FEE;
constexpr std::uint16_t kLbsUseCombo = 0x0001;
constexpr std::uint16_t kLbsAutoFilter = 0x03 << 8;
constexpr std::uint16_t kDropDownList = 0x0002;

RecordData header(std::uint16_t type, std::uint16_t version, std::uint16_t instance, std::uint32_t length) {
    return RecordData().u16(std::uint16_t(version | (instance << 4))).u16(type).u32(length);
}

QByteArray atom(std::uint16_t type, std::uint16_t version, std::uint16_t instance, const RecordData& data) {
    return header(type, version, instance, std::uint32_t(data.bytes().size())).bytes() + data.bytes();
}

QByteArray container(std::uint16_t type, const QByteArray& children) {
    return header(type, art::kContainer, 0, std::uint32_t(children.size())).bytes() + children;
}

// The drawing's group, which every other shape of the drawing belongs to.
QByteArray groupShape() {
    return container(art::SpContainer, atom(art::Spgr, 1, 0, RecordData().u32(0).u32(0).u32(0).u32(0)) +
                                           atom(art::Sp, 2, kShapeTypeNone,
                                                RecordData().u32(kFirstShape).u32(kShapeGroup | kShapePatriarch)));
}

// One button: a control over the cell (row, col), as large as the cell and moved with it.
QByteArray buttonShape(std::uint32_t shape, int row, int col) {
    // Protection, text, fill, line and group flags with the values filter buttons carry in the
    // files office applications write: rotation and text locked, no line, not hidden.
    RecordData look;
    look.u16(0x007F).u32(0x01040104).u16(0x00BF).u32(0x00080008).u16(0x01BF).u32(0x00010000);
    look.u16(0x01FF).u32(0x00080000).u16(0x03BF).u32(0x00020000);
    RecordData anchor;
    anchor.u16(1) // moves with its cells
        .u16(std::uint16_t(col)).u16(0).u16(std::uint16_t(row)).u16(0)
        .u16(std::uint16_t(col + 1)).u16(0).u16(std::uint16_t(row + 1)).u16(0);
    return container(art::SpContainer, atom(art::Sp, 2, kShapeTypeHostControl,
                                            RecordData().u32(shape).u32(kShapeAnchored | kShapeTyped)) +
                                           atom(art::Opt, 3, 5, look) + atom(art::ClientAnchor, 0, 0, anchor) +
                                           atom(art::ClientData, 0, 0, RecordData()));
}

// The OBJ record of button `id`: a combo box whose list is a filter's.
RecordData buttonObject(int id) {
    RecordData d;
    d.u16(kFtCmo).u16(18).u16(kObjComboBox).u16(std::uint16_t(id)).u16(kObjLocked | kObjUiObject | kObjAutoLoad);
    d.u32(0).u32(0).u32(0);
    // The scroll bar of the list: value 0 of 0..100, steps of 1 and 10, 16 pixels wide, drawn.
    d.u16(kFtSbs).u16(20).u32(0).u16(0).u16(0).u16(100).u16(1).u16(10).u16(0).u16(16).u16(1);
    // The list: no source range, no lines, the first selected; a drop-down of 8 lines.
    d.u16(kFtLbsData).u16(kLbsDataOpenSize).u16(0).u16(0).u16(1).u16(kLbsUseCombo | kLbsAutoFilter).u16(0);
    d.u16(kDropDownList).u16(8).u16(0x0057);
    return d.u16(kFtEnd).u16(0);
}

} // namespace

QByteArray FilterDrawingGroup(int buttons) {
    const std::uint32_t shapes = std::uint32_t(buttons) + 1;
    RecordData dgg;
    // Next free shape number, clusters + 1, shapes, drawings; then the one cluster: drawing, shapes.
    dgg.u32(kFirstShape + shapes).u32(2).u32(shapes).u32(1);
    dgg.u32(kDrawing).u32(shapes);
    // Defaults of the drawings' shapes: text flags, fill and line colours of the palette's
    // background and text entries.
    RecordData defaults;
    defaults.u16(0x00BF).u32(0x00080008).u16(0x0181).u32(0x08000041).u16(0x01C0).u32(0x08000040);
    // The last colours chosen for fill, line, shadow and 3-D.
    RecordData splitColours;
    splitColours.u32(0x0800000D).u32(0x0800000C).u32(0x08000017).u32(0x100000F7);
    const QByteArray group = container(art::DggContainer, atom(art::Dgg, 0, 0, dgg) + atom(art::Opt, 3, 3, defaults) +
                                                              atom(art::SplitMenuColors, 0, 4, splitColours));
    QByteArray out;
    PutRecord(out, rec::MsoDrawingGroup, RecordData().raw(group));
    return out;
}

QByteArray FilterButtons(int row, int firstCol, int lastCol) {
    const int buttons = lastCol - firstCol + 1;
    const QByteArray group = groupShape();
    QByteArray out;
    for (int i = 0; i < buttons; ++i) {
        const QByteArray shape = buttonShape(kFirstShape + 1 + std::uint32_t(i), row, firstCol + i);
        QByteArray drawing;
        if (i == 0) {
            // The drawing's and its group's headers count every button, also those in the
            // MSODRAWING records that follow.
            const std::uint32_t groupSize = std::uint32_t(group.size() + qsizetype(buttons) * shape.size());
            const QByteArray dg =
                atom(art::Dg, 0, kDrawing, RecordData().u32(std::uint32_t(buttons) + 1).u32(kFirstShape + std::uint32_t(buttons)));
            drawing = header(art::DgContainer, art::kContainer, 0, std::uint32_t(dg.size()) + 8 + groupSize).bytes() + dg +
                      header(art::SpgrContainer, art::kContainer, 0, groupSize).bytes() + group;
        }
        PutRecord(out, rec::MsoDrawing, RecordData().raw(drawing + shape));
        PutRecord(out, rec::Obj, buttonObject(i + 1));
    }
    return out;
}

} // namespace biff8
