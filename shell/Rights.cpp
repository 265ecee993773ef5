/*
 * Maps right tags to the session's right flags through one table, which the tag list, the look-up,
 * the unpacking and the full grant all walk. ApplyRights unpacks a user's text into the flags, and
 * GrantAllRights sets them without a text. RightLAT is handled beside the table because "T" there
 * restricts the user.
 */
#include "shell/Rights.h"

#include "core/Globals.h"
#include "core/Texts.h"

namespace trovela {

namespace {

struct RightSlot {
    const char* tag;
    QString* flag;
};

const QList<RightSlot>& Slots() {
    static const QList<RightSlot> table = {
        {"K1", &RightK1},   {"K2", &RightK2},   {"K3", &RightK3},   {"S1", &RightS1},
        {"S2", &RightS2},   {"S3", &RightS3},   {"S4", &RightS4},   {"Z1", &RightZ1},
        {"Z2", &RightZ2},   {"Z3", &RightZ3},   {"C1", &RightC1},   {"A1", &RightA1},
        {"KL1", &RightKL1}, {"KL2", &RightKL2}, {"KL3", &RightKL3}, {"KA1", &RightKA1},
        {"KA2", &RightKA2}, {"KA3", &RightKA3},
    };
    return table;
}

QString Granted(const QString& rights, const QString& tag) {
    return GetTagValue(rights, tag).trimmed() == "T" ? "T" : "N";
}

}  // namespace

const QStringList& RightTags() {
    static const QStringList tags = [] {
        QStringList t;
        for (const RightSlot& s : Slots()) t << s.tag;
        return t;
    }();
    return tags;
}

QString* RightFlag(const QString& tag) {
    for (const RightSlot& s : Slots())
        if (tag.compare(QLatin1String(s.tag), Qt::CaseInsensitive) == 0) return s.flag;
    return nullptr;
}

void ApplyRights(const QString& rights) {
    for (const RightSlot& s : Slots()) *s.flag = Granted(rights, s.tag);
    // Needs RightS3 already set by the loop. "<S3>T</S3>" alone gives S4 "T", while an empty S4
    // tag stays "N".
    if (!rights.contains("<S4>", Qt::CaseInsensitive)) RightS4 = RightS3;
    RightLAT = Granted(rights, "LAT");
}

void GrantAllRights() {
    for (const RightSlot& s : Slots()) *s.flag = "T";
    RightLAT = "N";
}

}  // namespace trovela
