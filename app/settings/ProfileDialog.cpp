/*
 * Builds the modal form for the user's display name, username and photo, and sends the edits
 * through the profile calls. A change of the stored profile, an edit of the name, an error or a
 * change of the busy flag leads to refresh, which redraws the avatar, buttons and error from
 * current values. A picked photo goes through upload, which has readPicture load or shrink it by
 * way of runDecoder and then passes the bytes on to the service. Callbacks that wait for the
 * service hold a guarded pointer, because the dialog may be gone before they run.
 */
#include "ProfileDialog.h"

#include "settings/blocks/TextFields.h"
#include "state/AppState.h"
#include "state/ProfileCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Pictures.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/UserAvatar.h"
#include "ui/ViewBinding.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The camera button's side in pixels; its offset over the avatar and its corner radius both follow
// from it.
constexpr int cameraSide = 32;

QLabel* label(const QString& name, const QString& text, qreal size, QWidget* parent) {
    auto* out = new ui::PlainLabel(text, parent);
    out->setObjectName(name);
    // Error texts can carry file names, which must show literally and not be read as markup.
    out->setTextFormat(Qt::PlainText);
    out->setFont(ui::textFont(size));
    out->setWordWrap(true);
    return out;
}

std::optional<QString> profileEmail(const AppState& state) {
    return state.me() ? state.me()->email : std::nullopt;
}

} // namespace

ProfileDialog::ProfileDialog(AppState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("profileDialog"));
    setWindowTitle(QStringLiteral("Edit profile"));
    setModal(true);
    setFixedWidth(width);

    auto* heading = label(QStringLiteral("profileTitle"), QStringLiteral("Edit profile"), 18, this);
    heading->setFont(ui::textFont(18, QFont::DemiBold));

    // The camera sits over the avatar's lower right edge.
    auto* picture = new QWidget(this);
    picture->setFixedSize(2 * avatarRadius, 2 * avatarRadius);
    m_avatar = new UserAvatar(avatarRadius, std::nullopt, QStringLiteral("U"), picture);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    m_avatar->move(0, 0);
    m_camera = new IconButton(QStringLiteral("profileCamera"), QStringLiteral("Change photo"),
                              {.iconSide = 18, .side = cameraSide}, picture);
    // Lines the button's lower right corner up with the picture's: with an avatar radius of 40 it
    // would go to 80 - 32 = 48 on both axes.
    m_camera->move(2 * avatarRadius - cameraSide, 2 * avatarRadius - cameraSide);
    m_removePhoto = new QPushButton(QStringLiteral("Remove photo"), this);
    m_removePhoto->setObjectName(QStringLiteral("profileRemovePhoto"));
    m_removePhoto->setFlat(true);

    // Stands in while no profile is loaded, so both fields start blank instead of reading through
    // an empty value.
    const Profile none;
    const Profile& me = state.me() ? *state.me() : none;
    m_nameLabel = label(QStringLiteral("profileNameLabel"), QStringLiteral("Display name"), 13, this);
    m_name = settings::lineField(QStringLiteral("profileName"), QString(), nameLength, this);
    m_name->setText(me.displayName.value_or(QString()));
    m_usernameLabel = label(QStringLiteral("profileUsernameLabel"), QStringLiteral("Username"), 13, this);
    m_at = label(QStringLiteral("profileAt"), QStringLiteral("@"), 14, this);
    m_at->setWordWrap(false);
    m_username = settings::lineField(QStringLiteral("profileUsername"), QString(), usernameLength, this);
    m_username->setText(me.username.value_or(QString()));
    m_usernameHint =
        label(QStringLiteral("profileUsernameHint"), QStringLiteral("Letters, numbers, . and _"), 12, this);
    m_errorView = label(QStringLiteral("profileError"), QString(), 13, this);

    m_cancel = ui::dialogButton(QStringLiteral("profileCancel"), QStringLiteral("Cancel"),
                                ui::DialogRole::cancel, this);
    m_save = ui::dialogButton(QStringLiteral("profileSave"), QStringLiteral("Save"), ui::DialogRole::primary,
                              this);
    // Push buttons in a dialog are auto-default, so Enter in a text field could otherwise trigger
    // the removal.
    m_removePhoto->setAutoDefault(false);

    connect(m_camera, &QToolButton::clicked, this, &ProfileDialog::pickPicture);
    connect(m_removePhoto, &QPushButton::clicked, this, &ProfileDialog::removePhoto);
    // The avatar's fallback letter comes from the typed name, so each edit has to redraw it.
    connect(m_name, &QLineEdit::textChanged, this, &ProfileDialog::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ProfileDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_removePhoto, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_name);
    layout->addSpacing(4);
    layout->addWidget(m_usernameLabel);
    auto* username = new QHBoxLayout;
    username->setSpacing(6);
    username->addWidget(m_at);
    username->addWidget(m_username, 1);
    layout->addLayout(username);
    layout->addWidget(m_usernameHint);
    layout->addWidget(m_errorView);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    m_binding = new ViewBinding(this, [this] { refresh(); });
    // A profile change reruns refresh, which leaves the name and username fields alone; text being
    // typed survives an update arriving meanwhile.
    m_binding->followChanges(&state, &AppState::changed, AppState::Change::profile);
    ui::followTheme(this, &ProfileDialog::restyle);
    restyle();
    refresh();
    m_name->setFocus();
}

namespace {

// The first character whole: a character outside the basic plane is two UTF-16 units, and half of
// one draws as garbage.
QString firstCharacter(const QString& text) {
    const qsizetype length =
        text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(length).toUpper();
}

} // namespace

QString ProfileDialog::letterFor(const QString& displayName, const std::optional<QString>& email) {
    // A name of blanks counts as none: "  ada" gives A, while "   " falls through to the email's
    // first character, and to U without an email.
    const QString name = displayName.trimmed();
    if (!name.isEmpty()) return firstCharacter(name);
    if (email && !email->isEmpty()) return firstCharacter(*email);
    return QStringLiteral("U");
}

QString ProfileDialog::pictureType(const QString& fileName) {
    QString subtype = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    // The registered image type is image/jpeg, so "beach.JPG" must not end up as image/jpg.
    if (subtype == QLatin1String("jpg")) subtype = QStringLiteral("jpeg");
    return QStringLiteral("image/") + subtype;
}

// The result holds either bytes to send or a refusal to show. It works from the path alone and
// touches no widget, which lets upload pass it to runDecoder without the dialog.
ProfileDialog::Picture ProfileDialog::readPicture(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto unreadable = [&name](const QString& why) {
        return Picture{
            name, {}, ui::errText(QStringLiteral("Could not read ") + name + QStringLiteral(": ") + why)};
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString());
    if (file.size() <= largePictureBytes) {
        // Asking for one byte over the limit reveals a file that grew after the size check; it
        // then takes the shrinking path below instead of being sent cut off. A file within the
        // limit goes out byte for byte under its own name.
        QByteArray bytes = file.read(largePictureBytes + 1);
        if (file.error() != QFileDevice::NoError) return unreadable(file.errorString());
        if (bytes.size() <= largePictureBytes) return {name, std::move(bytes), std::nullopt};
    }
    // The service keeps the picture inside the profile, which every window and every profile
    // fetch carries whole, so a large one is sent shrunk rather than as chosen. It is decoded at
    // the smaller size where the format allows, and within the toolkit's memory allowance for
    // one image (a picture too large to decode in it is refused with the reader's text).
    file.close();
    QImageReader reader(path);
    // The picture is written anew from its pixels, so a rotation stored beside them has to be
    // applied while reading.
    reader.setAutoTransform(true);
    // This size is taken before any rotation, which does no harm because the target box is square.
    // If shrunkSide were 500, a 4000 by 3000 picture would be decoded at 500 by 375. The size is
    // invalid when the format cannot tell it in advance; the picture is then decoded in full and
    // scaled afterwards.
    const QSize size = reader.size();
    if (size.isValid() && qMax(size.width(), size.height()) > shrunkSide)
        reader.setScaledSize(size.scaled(shrunkSide, shrunkSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return unreadable(reader.errorString());
    // Catches pictures whose size was unknown before decoding; one already scaled by the reader
    // passes unchanged.
    if (qMax(image.width(), image.height()) > shrunkSide)
        image = image.scaled(shrunkSide, shrunkSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A picture with see-through parts stays a PNG; any other becomes a JPEG.
    const bool clear = image.hasAlphaChannel();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // PNG is lossless, so -1 leaves its compression at the default, while 90 sets the JPEG
    // quality.
    if (!image.save(&out, clear ? "PNG" : "JPEG", clear ? -1 : 90))
        return {name, {}, QStringLiteral("Could not shrink ") + name + QStringLiteral(".")};
    // The extension must name the new encoding, since upload derives the content type from it: an
    // opaque "trip.day1.bmp" becomes "trip.day1.jpg" and is sent as image/jpeg.
    return {QFileInfo(path).completeBaseName() + (clear ? QStringLiteral(".png") : QStringLiteral(".jpg")),
            std::move(bytes), std::nullopt};
}

void ProfileDialog::pickPicture() {
    if (m_busy) return;
    profile::pickImage(m_state, this, [this](const QString& path) {
        // An empty path means nothing was picked, and the dialog stays as it was.
        if (!path.isEmpty()) upload(path);
    });
}

void ProfileDialog::upload(const QString& path) {
    // Checked again because the picked path arrives through a callback, and another upload may
    // have begun since pickPicture looked.
    if (m_busy) return;
    // Stays set through both decoding and sending, so each ending below has to clear it: the
    // refusal, the failed upload and the finished one. An ending that forgot would leave the
    // camera and Save disabled.
    m_busy = true;
    refresh();
    // Reading and shrinking a large picture takes long enough to hold up the window.
    auto picture = std::make_shared<Picture>();
    // The decoder fills the shared Picture and the completion reads it afterwards. Both closures
    // own it, so it does not depend on this function's frame or on the dialog living on.
    ui::pictures::runDecoder([path, picture] { *picture = readPicture(path); }, this,
                             [this, picture] {
                                 if (picture->refusal) {
                                     m_busy = false;
                                     return fail(*picture->refusal);
                                 }
                                 // The pointer turns null when the dialog is destroyed, so a late
                                 // answer is dropped instead of reaching a dead object.
                                 QPointer<ProfileDialog> self(this);
                                 profile::uploadAvatar(m_state, picture->name, picture->bytes,
                                                       pictureType(picture->name), this,
                                                       [self](profile::Failure failure) {
                                                           if (!self) return;
                                                           self->m_busy = false;
                                                           if (failure)
                                                               return self->fail(ui::errText(*failure));
                                                           self->refresh();
                                                       });
                             });
}

void ProfileDialog::save() {
    if (m_busy) return;
    QPointer<ProfileDialog> self(this);
    // Blanks around either text are not sent. The dialog closes on success alone; after a failure
    // it stays open with the typed text and the reason.
    profile::save(m_state, m_name->text().trimmed(), m_username->text().trimmed(), this,
                  [self](profile::Failure failure) {
                      if (!self) return;
                      if (failure) return self->fail(ui::errText(*failure));
                      self->accept();
                  });
}

// Nothing is redrawn here: the photo goes once the state reports a changed profile and the binding
// runs refresh.
void ProfileDialog::removePhoto() {
    // A refused removal leaves the picture and says nothing: the profile still shows it.
    profile::removeAvatar(m_state, this, {});
}

// An upload clears m_busy before coming here, because the refresh enables the camera and Save
// according to that flag.
void ProfileDialog::fail(const QString& text) {
    m_error = text;
    refresh();
}

void ProfileDialog::refresh() {
    const std::optional<QString> avatar = m_state.me() ? m_state.me()->avatar : std::nullopt;
    // Uses the name as typed, not as saved, so the letter previews the edit when there is no
    // photo.
    m_avatar->set(avatar, letterFor(m_name->text(), profileEmail(m_state)));
    m_removePhoto->setVisible(avatar.has_value());
    m_camera->setEnabled(!m_busy);
    m_save->setEnabled(!m_busy);
    m_errorView->setVisible(m_error.has_value());
    m_errorView->setText(m_error.value_or(QString()));
    // The error and the remove button come and go, so the height must be fitted again; the width
    // is fixed.
    adjustSize();
}

void ProfileDialog::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    for (QLabel* text : {m_nameLabel, m_usernameLabel})
        ui::setTextColor(text, t.textSecondary);
    ui::setTextColor(m_at, t.textSecondary);
    ui::setTextColor(m_usernameHint, t.textMuted);
    ui::setTextColor(m_errorView, contrast::textTone(t, t.danger));
    ui::setTextColor(m_removePhoto, contrast::textTone(t, t.danger));
    // The icon is made with the theme's text colour, so a theme change needs a new one.
    m_camera->setIcon(ui::icon(QStringLiteral("photo_camera"), t.text, 18));
    // The first arg call fills %1 and %2 with the colours and the second fills %3 with 32 / 2 =
    // 16, half the side, which makes the button round.
    m_camera->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: "
                       "%3px; }")
            .arg(t.surfaceAlt.name(), t.border.name())
            .arg(cameraSide / 2));
}

void showEditProfile(QWidget* context, AppState& state, std::function<void()> done) {
    auto* dialog = new ProfileDialog(state, context);
    // The dialog's result code is ignored, so `done` runs after Cancel as well as after a
    // successful save.
    ui::openDialog(dialog, [done = std::move(done)](int) {
        if (done) done();
    });
}
