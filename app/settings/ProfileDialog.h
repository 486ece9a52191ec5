#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class UserAvatar;
class ViewBinding;

// "Edit profile": the display name, the username and the picture. The fields start from the
// profile once; the avatar and "Remove photo" follow the profile while the dialog is open. Only an
// upload makes the dialog busy (no camera, no "Save"); a failure shows in the dialog and stays
// until it closes. An upload or save that ends after the dialog closed still reaches the profile.
// Children: "profileAvatar", "profileCamera", "profileRemovePhoto", "profileName",
// "profileUsername", "profileUsernameHint", "profileError", "profileCancel", "profileSave".
class ProfileDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 420;
    static constexpr int avatarRadius = 56;
    static constexpr int nameLength = 60;
    static constexpr int usernameLength = 30;
    // Pictures up to this size go up as chosen; a larger one is sent shrunk to `shrunkSide`.
    static constexpr qint64 largePictureBytes = 10 * 1024 * 1024;
    static constexpr int shrunkSide = 1024;

    ProfileDialog(AppState& state, QWidget* parent);

    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }

    // The avatar's letter: the trimmed name's first character, else the e-mail's, else "U";
    // upper case.
    static QString letterFor(const QString& displayName, const std::optional<QString>& email);
    // "image/" and the name's last extension in small letters ("jpg" as "jpeg"); a name without
    // a dot is its own subtype.
    static QString pictureType(const QString& fileName);
    // The picture to send: the file as chosen, or a large one shrunk (then named after its new
    // format); or the text that says why it cannot be sent.
    struct Picture {
        QString name;
        QByteArray bytes;
        std::optional<QString> refusal;
    };
    static Picture readPicture(const QString& path);

    // Picks a picture and uploads it (what the camera button does).
    void pickPicture();
    // Uploads the picture at `path`, shrunk first when it is large.
    void upload(const QString& path);

private:
    void save();
    void removePhoto();
    void refresh();
    void restyle();
    void fail(const QString& text);

    AppState& m_state;
    bool m_busy = false;
    std::optional<QString> m_error;
    UserAvatar* m_avatar;
    QToolButton* m_camera;
    QPushButton* m_removePhoto;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_usernameLabel;
    QLabel* m_at;
    QLineEdit* m_username;
    QLabel* m_usernameHint;
    QLabel* m_errorView;
    QPushButton* m_cancel;
    QPushButton* m_save;
    ViewBinding* m_binding;
};

// Opens "Edit profile" over the window of `context`; `done` runs when it closes.
void showEditProfile(QWidget* context, AppState& state, std::function<void()> done = {});
