#pragma once

#include "base/Json.h"

#include <QList>
#include <QWidget>
#include <vector>

class AppState;

// The tiles of a gallery card in 2 or 3 columns by the width it gets; a click on a picture shows it
// large in a zoomable dialog.
class PictureGrid : public QWidget {
    Q_OBJECT
public:
    PictureGrid(AppState& state, const std::vector<Json>& entries, QWidget* parent = nullptr);

    static int columnsFor(int width);
    static int tileWidth(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void open(const Json& entry, QWidget* tile);
    int place(int width, bool apply) const;

    AppState& m_state;
    QList<QWidget*> m_tiles;
};
