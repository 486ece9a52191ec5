/*
 * Provides a settings page that shows just its title, built from the id, title, icon and keywords
 * the caller passes.
 */
#include "SettingsSections.h"
#include "settings/blocks/SHeader.h"

#include <QVBoxLayout>

namespace {

class PlaceholderView : public SectionView {
public:
    PlaceholderView(AppState& state, const QString& title)
        : SectionView(state, {}) {
        setObjectName(QStringLiteral("placeholderSection"));
        column()->addWidget(new SHeader(title, std::nullopt, this));
        column()->addStretch();
    }
};

} // namespace

SettingsSection placeholderSection(const QString& id, const QString& title, const QString& icon,
                                   const QString& keywords) {
    // The fifth field, where the plugins, safety and security sections put their view factory,
    // stays empty here; the factory is the sixth.
    return {id,   title,
            icon, keywords,
            {},   [title](AppState& state) -> QWidget* { return new PlaceholderView(state, title); }};
}
