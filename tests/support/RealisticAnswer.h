#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// A long answer shaped like the ones the assistant writes: sections under headings, paragraphs of
// 200 to 800 characters with some emphasis, code spans and links, bulleted and numbered lists, a
// table and code blocks. The same seed gives the same text.
inline QString realisticAnswer(qsizetype targetChars, quint32 seed = 11) {
    QRandomGenerator rng(seed);
    static const char* const words[] = {
        "the",      "report",  "shows",     "that",     "revenue", "grew",   "by",       "twelve",
        "percent",  "while",   "costs",     "fell",     "in",      "the",    "third",    "quarter",
        "and",      "we",      "expect",    "further",  "gains",   "from",   "your",     "bank",
        "data",     "plan",    "budget",    "travel",   "meeting", "client", "schedule", "über",
        "naïve",    "résumé",  "options",   "because",  "each",    "month",  "spending", "account",
        "together", "invoice", "reminders", "services", "a",       "of",     "to",       "with",
        "this",     "is",      "are",       "it",       "for",     "on",     "as",       "which"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    auto sentence = [&] {
        QString s;
        const int length = 8 + int(rng.bounded(14));
        for (int i = 0; i < length; ++i) {
            QString word = QString::fromUtf8(words[rng.bounded(wordCount)]);
            const quint32 style = rng.bounded(60);
            if (style == 0) word = QStringLiteral("**") + word + QStringLiteral("**");
            if (style == 1) word = QLatin1Char('`') + word + QLatin1Char('`');
            if (style == 2) word = QLatin1Char('*') + word + QLatin1Char('*');
            if (style == 3)
                word = QStringLiteral("[") + word + QStringLiteral("](https://example.com/") + word +
                       QLatin1Char(')');
            if (i == 0) word[0] = word[0].toUpper();
            s += word + (i + 1 < length ? QStringLiteral(" ") : QString());
        }
        return s + (rng.bounded(9) == 0 ? QStringLiteral(" 📈. ") : QStringLiteral(". "));
    };
    auto paragraph = [&] {
        const int length = 200 + int(rng.bounded(601));
        QString p;
        while (p.size() < length)
            p += sentence();
        return p.trimmed() + QStringLiteral("\n\n");
    };
    auto list = [&](bool numbered) {
        QString l;
        const int items = 3 + int(rng.bounded(4));
        for (int i = 0; i < items; ++i)
            l += (numbered ? QString::number(i + 1) + QStringLiteral(". ") : QStringLiteral("- ")) +
                 sentence().trimmed() + QLatin1Char('\n');
        return l + QLatin1Char('\n');
    };
    auto table = [&] {
        QString t = QStringLiteral("| Month | Income | Spending | Change |\n|---|---:|---:|---|\n");
        static const char* const months[] = {"January", "February", "March", "April", "May", "June"};
        for (const char* month : months)
            t += QStringLiteral("| %1 | %2 € | %3 € | %4 |\n")
                     .arg(QString::fromUtf8(month))
                     .arg(3000 + rng.bounded(2000))
                     .arg(1500 + rng.bounded(1500))
                     .arg(rng.bounded(2) ? QStringLiteral("up") : QStringLiteral("down"));
        return t + QLatin1Char('\n');
    };
    auto code = [&](int which) {
        if (which % 2 == 0)
            return QStringLiteral(
                "```python\nimport csv\n\n"
                "def monthly_totals(path):\n"
                "    totals = {}\n"
                "    with open(path, newline=\"\") as f:\n"
                "        for row in csv.DictReader(f):\n"
                "            month = row[\"date\"][:7]\n"
                "            totals[month] = totals.get(month, 0) + float(row[\"amount\"])\n"
                "    return totals\n```\n\n");
        return QStringLiteral("```bash\n# Fetch the statements and sum them per month\n"
                              "curl -s https://example.com/statements.csv -o statements.csv\n"
                              "python3 totals.py statements.csv | sort\n```\n\n");
    };

    QString out;
    int section = 0;
    while (out.size() < targetChars) {
        out += QStringLiteral("## Part %1: ").arg(section + 1) + sentence().left(40).trimmed() +
               QStringLiteral("\n\n");
        // The seed also shifts which sections carry the table, code and details.
        const int shape = section + int(seed % 20);
        out += paragraph();
        out += list(shape % 3 == 1);
        out += paragraph();
        if (shape % 4 == 1) out += table();
        if (shape % 4 == 2 || shape % 4 == 3) out += code(shape);
        out += paragraph();
        if (shape % 5 == 4) out += QStringLiteral("### Details\n\n") + paragraph();
        ++section;
    }
    return out;
}

// The text cut into the pieces it streams in: each piece ends at a word end and has at least
// `minChars` characters (a few words, as tokens come grouped from the service).
inline QStringList streamPieces(const QString& text, int minChars = 10) {
    QStringList pieces;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = qMin(text.size(), start + minChars);
        while (end < text.size() && text.at(end) != QLatin1Char(' ') && text.at(end) != QLatin1Char('\n'))
            ++end;
        if (end < text.size()) ++end; // the space goes with the piece
        pieces << text.mid(start, end - start);
        start = end;
    }
    return pieces;
}

// The texts of a long thread, oldest first: questions of a sentence or two, each answered by a
// section of a realistic answer (a few paragraphs, a list, now and then a table or code).
inline QStringList realisticThread(int messages) {
    QStringList texts;
    for (int i = 0; i < messages; ++i) {
        if (i % 2 == 0)
            texts << QStringLiteral("Question %1: ").arg(i / 2 + 1) +
                         realisticAnswer(1, quint32(i)).section(QLatin1Char('\n'), 2, 2).left(160).trimmed();
        else
            texts << realisticAnswer(1, quint32(i)).trimmed();
    }
    return texts;
}
