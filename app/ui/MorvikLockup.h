#pragma once

#include <QSvgRenderer>
#include <QWidget>

// The product's logo and name, drawn at a given height in the variant that suits the theme in
// force: dark artwork on light themes, light artwork on dark ones.
class MorvikLockup : public QWidget {
    Q_OBJECT
public:
    explicit MorvikLockup(int height, QWidget* parent = nullptr);

    // The resource path of the artwork shown now.
    QString assetPath() const { return m_asset; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadArtwork();

    int m_height;
    QString m_asset;
    QSvgRenderer m_renderer;
};
