#pragma once

#include "ui/PageFrame.h"

#include <memory>

class AppState;
class BusyRing;
class KeyedRows;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ViewBinding;

// The ideas page: one tile per new idea of the state, in its order, to take up ("Ask" for a
// question to the agent, "Do it" for a task) or dismiss; "Look again" asks the service to compute
// them anew. It loads the ideas once after its first frame. Ideas are a short list: the first
// `shownTiles` have tiles and a line below them says how many more there are.
// Children: "lookAgain", "ideasEmpty", "ideasMore", and per idea an "ideaTile" with "ideaAccept"
// and "ideaDismiss".
class IdeasScreen : public PageFrame {
    Q_OBJECT
public:
    explicit IdeasScreen(AppState& state, QWidget* parent = nullptr);
    ~IdeasScreen() override;

    // True while "Look again" runs.
    bool busy() const { return m_busy; }
    static constexpr int shownTiles = 50;
    // Tiles built per turn: about a screen, so a full list shows as soon as a short one does.
    static constexpr int tilesPerTurn = 8;

private:
    void refresh();
    void restyle();
    void lookAgain();
    void setBusy(bool busy);
    void accept(const QString& key);

    AppState& m_state;
    bool m_busy = false;
    bool m_moreTilesDue = false;
    QToolButton* m_lookAgain;
    BusyRing* m_ring;
    QStackedWidget* m_pages;
    QVBoxLayout* m_column;
    std::unique_ptr<KeyedRows> m_tiles;
    QLabel* m_more;
    ViewBinding* m_binding;
};
