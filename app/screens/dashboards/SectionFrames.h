#pragma once

#include "DashDensity.h"
#include "theme/KeltoTokens.h"

#include <QFrame>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace dash {

using TokenOf = QColor (*)(const KeltoTokens&);

// The token roles the sections colour their texts with, read from the theme when drawn.
inline QColor textOf(const KeltoTokens& t) {
    return t.text;
}
inline QColor secondaryOf(const KeltoTokens& t) {
    return t.textSecondary;
}
inline QColor mutedOf(const KeltoTokens& t) {
    return t.textMuted;
}
inline QColor successOf(const KeltoTokens& t) {
    return t.success;
}
inline QColor warningOf(const KeltoTokens& t) {
    return t.warning;
}
inline QColor dangerOf(const KeltoTokens& t) {
    return t.danger;
}

// Text in lines of a set height (a multiple of the font size), wrapped at the width; with a
// line limit, the last line ends in an ellipsis when the text goes on.
class SectionText : public QWidget {
    Q_OBJECT
public:
    SectionText(const QString& text, qreal pixelSize, TokenOf ink, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setPixelSize(qreal pixelSize, QFont::Weight weight = QFont::Normal);
    void setInk(TokenOf ink);
    void setLineHeight(qreal factor); // 0: the font's own
    void setMaxLines(int lines);      // 0: no limit
    void setAlignment(Qt::Alignment alignment);
    // The widest the size hint asks for, 420 unless set: a wider text wraps there.
    void setHintWidth(int width);
    // The lines shown at `width`.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int lineStep() const;
    QStringList layOut(int width) const;
    // Forgets the lines laid out so far: the text, the face or the limit changed.
    void relaid();

    QString m_text;
    TokenOf m_ink;
    qreal m_lineHeight = 0;
    int m_maxLines = 0;
    int m_hintWidth = 420;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    // The lines at the few widths last asked: a grid asks every section's height many times a
    // pass, and painting asks again.
    mutable QList<std::pair<int, QStringList>> m_laid;
    // The text with its words longer than the widest line cut to what it shows, cut once.
    mutable std::optional<QString> m_wordsCut;
};

// The frame of a section: full width, corner radius 16, a one-pixel border. Dense, its padding
// is held to at most 12 at the sides and 10 above and below.
class SectionCard : public QFrame, public DenseView {
    Q_OBJECT
public:
    explicit SectionCard(const QMargins& padding, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return m_content; }
    void setColors(TokenOf fill, TokenOf border);
    void densityChanged() override;
    // The padding in use for a dense flag.
    static QMargins paddingFor(const QMargins& padding, bool dense);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins m_padding;
    QVBoxLayout* m_content;
    TokenOf m_fill;
    TokenOf m_border;
};

// The closing sentence of a section: nothing at all when empty; dense, smaller and at most
// three lines.
class SectionSentence : public SectionText, public DenseView {
    Q_OBJECT
public:
    explicit SectionSentence(const QString& text, QWidget* parent = nullptr);
    void setSentence(const QString& text);
    void densityChanged() override;
};

// The explanation under a chart; dense, one line ending in an ellipsis.
class SectionCaption : public SectionText, public DenseView {
    Q_OBJECT
public:
    explicit SectionCaption(const QString& text, QWidget* parent = nullptr);
    void densityChanged() override;
};

// A section with nothing to show: its message on a card.
class SectionEmpty : public SectionCard {
    Q_OBJECT
public:
    explicit SectionEmpty(const QString& message, QWidget* parent = nullptr);
    QString message() const;

private:
    SectionText* m_text;
};

} // namespace dash
