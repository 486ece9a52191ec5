/*
 * Turns a conversation's category into a specialist record and into the path of that specialist's
 * portrait. The records sit in a table built once, at the first lookup, and read from then on.
 * fullAssetFor() goes through specialistFor(), so both fall back to the assistant in the same
 * cases. Several categories may share one key, and so one portrait, while each has its own role
 * text.
 */
#include "Specialist.h"

#include <QHash>

namespace {

// Serves a missing category, an unknown one and "goals" alike, so a change here shows in all
// three.
const Specialist assistantRecord{QStringLiteral("assistant"), QStringLiteral("Morvik AI"), 0xFFF2C7A5,
                                 0xFF7C5CFF};

// The static local is filled by the lambda on the first call, which the language guards against
// concurrent callers. Later calls return the same hash by reference.
const QHash<QString, Specialist>& table() {
    static const QHash<QString, Specialist> rows = [] {
        struct Row {
            const char* category;
            const char* key;
            const char* role;
            QRgb skin;
            QRgb roleColor;
        };
        // The category column is the lookup key and must be unique; the key column picks the
        // portrait file. Colours are 0xAARRGGBB and need the leading FF to be opaque. The texts
        // are read as Latin-1, so a character outside that set would come out wrong.
        static const Row raw[] = {
            {"health", "doctor", "Doctor", 0xFFC98B5E, 0xFFFFFFFF},
            {"sports", "coach", "Fitness coach", 0xFF8D5A3B, 0xFF16A34A},
            {"wellbeing", "counsellor", "Wellbeing counsellor", 0xFFF2C7A5, 0xFF0D9488},
            {"finance", "finance", "Finance specialist", 0xFFF2C7A5, 0xFF1E3A5F},
            {"banking", "finance", "Finance specialist", 0xFFF2C7A5, 0xFF1E3A5F},
            {"money", "finance", "Finance specialist", 0xFFF2C7A5, 0xFF1E3A5F},
            {"tax", "clerk", "Tax consultant", 0xFFF2C7A5, 0xFF374151},
            {"government", "clerk", "Documents clerk", 0xFFF2C7A5, 0xFF374151},
            {"property", "clerk", "Property consultant", 0xFFF2C7A5, 0xFF374151},
            {"astro", "astrologer", "Astrologer", 0xFFC98B5E, 0xFFF97316},
            {"family", "teacher", "Family guide", 0xFFF2C7A5, 0xFF9333EA},
            {"school", "teacher", "Teacher", 0xFFF2C7A5, 0xFF9333EA},
            {"eldercare", "homemaker", "Care companion", 0xFFC98B5E, 0xFFEA580C},
            {"home", "homemaker", "Home manager", 0xFFC98B5E, 0xFFEA580C},
            {"vehicle", "mechanic", "Mechanic", 0xFF8D5A3B, 0xFF2563EB},
            {"travel", "traveler", "Travel planner", 0xFFF2C7A5, 0xFF0EA5E9},
            {"cooking", "chef", "Chef", 0xFFC98B5E, 0xFFFFFFFF},
            {"food", "shopper", "Food runner", 0xFFC98B5E, 0xFFF59E0B},
            {"groceries", "shopper", "Grocery runner", 0xFFC98B5E, 0xFFF59E0B},
            {"shopping", "shopper", "Personal shopper", 0xFFC98B5E, 0xFFF59E0B},
            {"dining", "planner", "Dining planner", 0xFFF2C7A5, 0xFFDB2777},
            {"events", "planner", "Event planner", 0xFFF2C7A5, 0xFFDB2777},
            {"entertainment", "planner", "Entertainment guide", 0xFFF2C7A5, 0xFFDB2777},
            {"farming", "farmer", "Farm advisor", 0xFF8D5A3B, 0xFF65A30D},
            {"college", "mentor", "Mentor", 0xFF8D5A3B, 0xFF1D4ED8},
            {"exams", "mentor", "Exam mentor", 0xFF8D5A3B, 0xFF1D4ED8},
            {"career", "mentor", "Career mentor", 0xFF8D5A3B, 0xFF1D4ED8},
            {"browser", "techie", "Web assistant", 0xFFF2C7A5, 0xFF4F46E5},
            {"work", "techie", "Work assistant", 0xFFF2C7A5, 0xFF4F46E5},
            {"automation", "techie", "Automation assistant", 0xFFF2C7A5, 0xFF4F46E5},
            {"inbox", "techie", "Inbox assistant", 0xFFF2C7A5, 0xFF4F46E5},
            {"calendar", "techie", "Calendar assistant", 0xFFF2C7A5, 0xFF4F46E5},
            {"social", "techie", "Messaging assistant", 0xFFF2C7A5, 0xFF4F46E5},
        };
        QHash<QString, Specialist> out;
        // insert() replaces an existing entry, so of two rows with the same category the later one
        // would win.
        for (const Row& row : raw)
            out.insert(QString::fromLatin1(row.category),
                       Specialist{QString::fromLatin1(row.key), QString::fromLatin1(row.role), row.skin,
                                  row.roleColor});
        // Gives the same record the fallback would, but as an entry of its own.
        out.insert(QStringLiteral("goals"), assistantRecord);
        return out;
    }();
    return rows;
}

} // namespace

Specialist specialistFor(const std::optional<QString>& category) {
    // An empty optional is handled first, because it must not be dereferenced for the lookup.
    if (!category) return assistantRecord;
    return table().value(*category, assistantRecord);
}

QString fullAssetFor(const std::optional<QString>& category) {
    QString stem = specialistFor(category).key;
    // Three portraits are filed under a stem of their own.
    if (stem == QLatin1String("assistant"))
        stem = QStringLiteral("guide");
    else if (stem == QLatin1String("finance"))
        stem = QStringLiteral("banker");
    else if (stem == QLatin1String("doctor"))
        stem = QStringLiteral("physician");
    // "tax" has the key "clerk" and gives assets/avatars3d/full/clerk.svg; "banking" has the key
    // "finance", which is swapped for "banker"; no category gives guide.svg.
    return QStringLiteral("assets/avatars3d/full/") + stem + QStringLiteral(".svg");
}
