/*
 * Builds the settings window's five pages into a QStackedWidget and records their controls in
 * SettingsControls. Each page builder gets a fresh page with a bold heading from AddPage. It then
 * appends controls through Add, which also sets each control's object name, and stores the
 * pointers the settings code reads and writes. The order of the builder calls decides each page's
 * index in the stack. The order of items in each fixed list is the index a setting holds. The
 * device and camera lists are created empty here.
 */
#include "SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovira {
namespace {

// Plain-text format keeps captions from being read as rich text. Word wrap lets the long notes fit
// the page width.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A page with its heading; controls go below it.
QVBoxLayout* AddPage(QStackedWidget& pages, const QString& heading) {
    auto* page = new QWidget(&pages);
    auto* layout = new QVBoxLayout(page);
    QLabel* title = PlainLabel(heading, page);
    title->setObjectName("heading");
    QFont font = title->font();
    font.setBold(true);
    // The heading is 1.4 times the default size. For example, a 9 pt default becomes 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    layout->addWidget(title);
    // Each page takes the next index in the stack, so the first page added is index 0.
    pages.addWidget(page);
    // Builders get their page back through layout->parentWidget(), since the layout was created on
    // the page.
    return layout;
}

// Returns the widget with its own type, so a caller can store a QCheckBox* or QComboBox* straight
// into SettingsControls.
template <typename Widget> Widget* Add(QVBoxLayout* layout, Widget* widget, const char* name) {
    widget->setObjectName(name);
    layout->addWidget(widget);
    return widget;
}

QComboBox* ListOf(const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(items);
    return box;
}

// The label and edit are created without a parent. They take the page as parent once the form
// layout is added to the page's layout.
QLineEdit* FormEdit(QFormLayout* form, const QString& caption, const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    form->addRow(PlainLabel(caption, nullptr), edit);
    return edit;
}

void BuildConnectionPage(QStackedWidget& pages, SettingsControls& c) {
    QVBoxLayout* layout = AddPage(pages, "Internet Connection Settings");
    QWidget* page = layout->parentWidget();
    // The item index is the proxy kind: 0 is a direct connection, then SOCKS4, SOCKS4A, SOCKS5 and
    // HTTPS as 1 to 4.
    c.proxyKind = Add(layout,
                      ListOf({"Direct connection (No Proxy Server)", "Through SOCKS4 Proxy",
                              "Through SOCKS4A Proxy", "Through SOCKS5 Proxy", "Through HTTPS Proxy"},
                             page),
                      "proxyKind");
    auto* server = new QFormLayout;
    c.proxyHost = FormEdit(server, "Proxy Address:", "proxyHost");
    c.proxyPort = FormEdit(server, "Port:", "proxyPort");
    layout->addLayout(server);
    c.proxyAuthentication =
        Add(layout, new QCheckBox("Does your Proxy Server require extra authentication?", page),
            "proxyAuthentication");
    auto* account = new QFormLayout;
    c.proxyUserName = FormEdit(account, "Proxy Username:", "proxyUserName");
    c.proxyPassword = FormEdit(account, "Password:", "proxyPassword");
    // Password echo hides the typed proxy password.
    c.proxyPassword->setEchoMode(QLineEdit::Password);
    layout->addLayout(account);
    c.keyringMissing =
        Add(layout,
            PlainLabel("No password keyring answered, so the proxy password is kept only until "
                       "Kovira Live closes.",
                       page),
            "keyringMissing");
    // The keyring notice starts hidden; the page alone never shows it.
    c.keyringMissing->hide();
    Add(layout, PlainLabel("More About Proxies:", page), "proxyNoteTitle");
    Add(layout,
        PlainLabel(
            "A Proxy server allows networks to connect to each other. Proxy servers are commonly found on "
            "corporate networks. If you are unable to get Kovira Live to connect in your corporate network, "
            "it could be that your company uses a proxy server. If your company uses a proxy server you may "
            "need to contact your company system administrator for assistance.",
            page),
        "proxyNote");
    c.slowConnection = Add(layout, new QCheckBox("My Internet Connection is Slow", page), "slowConnection");
    layout->addStretch();
}

void BuildAudioPage(QStackedWidget& pages, SettingsControls& c) {
    QVBoxLayout* layout = AddPage(pages, "Audio and Sound Settings");
    QWidget* page = layout->parentWidget();
    Add(layout, PlainLabel("Playback Device (Speakers, Headphones)", page), "playbackDeviceCaption");
    // The playback list is left empty here; its item order becomes the stored device index once
    // names are added.
    c.playbackDevice = Add(layout, new QComboBox(page), "playbackDevice");
    c.audioCatchup =
        Add(layout, new QCheckBox("Speed up my audio to catch up when my connection is slow", page),
            "audioCatchup");
    Add(layout, PlainLabel("Input Device (Microphone)", page), "inputDeviceCaption");
    c.inputDevice = Add(layout, new QComboBox(page), "inputDevice");
    c.automaticMicVolume =
        Add(layout, new QCheckBox("I am away from my microphone (Automatic Mic Volume)", page),
            "automaticMicVolume");
    Add(layout, PlainLabel("Simultaneous Talkers", page), "talkersCaption");
    // Index 0 is one talker; each later index allows one more, up to five at index 4.
    c.talkers =
        Add(layout,
            ListOf({"1 Talker - Class Mode", "Up to 2 - Conversation Mode", "Up to 3", "Up to 4", "Up to 5"},
                   page),
            "talkers");
    c.restartAudio = Add(layout, new QPushButton("Restart Audio", page), "restartAudio");
    layout->addStretch();
}

void BuildVideoPage(QStackedWidget& pages, SettingsControls& c) {
    QVBoxLayout* layout = AddPage(pages, "Web Camera");
    QWidget* page = layout->parentWidget();
    c.camera = Add(layout, new QComboBox(page), "camera");
    Add(layout, PlainLabel("Video Size", page), "videoSizeCaption");
    // Index 0 is Small, 1 is Medium, 2 is Large.
    c.videoSize = Add(layout, ListOf({"Small", "Medium", "Large"}, page), "videoSize");
    layout->addStretch();
}

void BuildOtherPage(QStackedWidget& pages, SettingsControls& c) {
    QVBoxLayout* layout = AddPage(pages, "Other Settings");
    QWidget* page = layout->parentWidget();
    c.beepOnEnter = Add(layout, new QCheckBox("Beep when a user enters the session", page), "beepOnEnter");
    c.beepOnLeave = Add(layout, new QCheckBox("Beep when a user leaves the session", page), "beepOnLeave");
    c.hideEnterExitNotices =
        Add(layout, new QCheckBox("Hide enter/exit notifications from chat", page), "hideEnterExitNotices");
    c.beepOnMessage = Add(layout, new QCheckBox("Beep on new text chat messages", page), "beepOnMessage");
    c.beepOnMotions =
        Add(layout, new QCheckBox("Beep on users' motions and activities", page), "beepOnMotions");
    c.disableTouch =
        Add(layout, new QCheckBox("Disable finger touch input when using stylus", page), "disableTouch");
    c.disableTouch->setToolTip(
        "For touch screen displays disables touch actions for drawing and only allows pen inpit.");
    c.showTips = Add(layout, new QCheckBox("Show tips on startup", page), "showTips");
    layout->addStretch();
}

void BuildRecordingPage(QStackedWidget& pages, SettingsControls& c) {
    QVBoxLayout* layout = AddPage(pages, "Session Recording");
    QWidget* page = layout->parentWidget();
    c.recordingReminder = Add(
        layout, new QCheckBox("Show a reminder to start a recording each time I enter the session.", page),
        "recordingReminder");
    Add(layout, PlainLabel("Session Recorder Robot Name (Leave blank to use default)", page),
        "recorderNameCaption");
    c.recorderName = Add(layout, new QLineEdit(page), "recorderName");
    Add(layout,
        PlainLabel(
            "When you start a session recording the Session Recorder Robot will join the live session. This "
            "recorder robot shows up in the attendees list. This is not a real person, however, and it does "
            "not occupy a seat. This robot is passive and only keeps records of the session activities. By "
            "default, this robot is named \"Session Recorder\" but you can give it another name at your "
            "choice.",
            page),
        "recordingNote");
    layout->addStretch();
}

} // namespace

// The call order fixes the page tags: connection 0, audio 1, video 2, other 3, recording 4.
// Reordering these calls shifts every tag after the change.
void BuildSettingsPages(QStackedWidget& pages, SettingsControls& controls) {
    BuildConnectionPage(pages, controls);
    BuildAudioPage(pages, controls);
    BuildVideoPage(pages, controls);
    BuildOtherPage(pages, controls);
    BuildRecordingPage(pages, controls);
}

} // namespace kovira
