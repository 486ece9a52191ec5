#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// One line of text, optionally followed by two blanks and a detail in its own font and colour,
// cut with an ellipsis where it does not fit. A change may cross-fade: the new text slides up
// from 35 % of the line's height while the old one fades out. The whole text is the accessible
// name, so tests and screen readers read what the line says.
class FadingLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 220;

    explicit FadingLine(QWidget* parent = nullptr);

    void setFonts(const QFont& main, const QFont& detail);
    void setColors(const QColor& main, const QColor& detail);
    // Replaces the text; `animate` cross-fades from the old one.
    void setContent(const QString& main, const QString& detail = {}, bool animate = false);

    QString text() const { return m_main; }
    QString detail() const { return m_detail; }
    bool fading() const;

    // The main and detail texts that fit `width`: the main text is cut first when it alone is too
    // wide (the detail then drops), else the detail is cut to the space left after two blanks.
    static std::pair<QString, QString> fitted(const QString& main, const QFont& mainFont,
                                              const QString& detail, const QFont& detailFont, int width);
    // Vertical offset of the incoming text at animation progress t (0 to 1), for a line `height`.
    static qreal slideOffset(qreal t, int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shown {
        QString main;
        QString detail;
    };
    void drawText(QPainter& painter, const Shown& text, qreal dy, qreal opacity) const;

    QFont m_mainFont;
    QFont m_detailFont;
    QColor m_mainColor;
    QColor m_detailColor;
    QString m_main;
    QString m_detail;
    Shown m_old;
    qreal m_progress = 1.0;
    QVariantAnimation* m_fade = nullptr;
};
