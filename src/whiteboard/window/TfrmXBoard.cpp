// The whiteboard window's controls, its access rules and the surfaces' events.
#include "TfrmXBoard.h"

#include "ColorGrid.h"
#include "PictureMenuStyle.h"
#include "ScreenRegionCapture.h"
#include "TfrmClipArt.h"
#include "XBoardPictures.h"
#include "graphics/FontBlock.h"
#include "session/TDM.h"
#include "ui/attendees/TKoviraImageButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QActionGroup>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

namespace kovira::whiteboard {

namespace {

const QColor kToolbarColour(0xE4, 0xE4, 0xE4);
const QColor kDrawerColour(0xA6, 0xA6, 0xA6);

// A panel filled with one colour, optionally with a line along its bottom edge.
class FilledPanel : public QWidget {
public:
    // The default bottomLine is an invalid QColor, which means no line.
    FilledPanel(QWidget* parent, QColor colour, QColor bottomLine = {})
        : QWidget(parent), colour_(colour), bottomLine_(bottomLine) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), colour_);
        if (!bottomLine_.isValid()) return;
        p.setPen(bottomLine_);
        // The line lies on the panel's last pixel row.
        p.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    QColor colour_, bottomLine_;
};

QWidget* Panel(QWidget* parent, const QColor& colour) { return new FilledPanel(parent, colour); }

// The window sends every prompt through the Dialogs callbacks, and these real Qt dialogs are only
// the defaults that the constructor assigns.
XBoardDialogs RealDialogs(QWidget* parent) {
    XBoardDialogs d;
    d.Ask = [parent](const QString& text, ui::MsgDlgKind kind, int buttons) {
        return int(ui::ShowMsgDlg(text, kind, buttons, parent));
    };
    d.Notice = [](const QString& text, const QColor& colour, int ms) { ui::ShowMessagePanel(text, colour, ms); };
    d.SaveFileName = [parent](const QString& proposed) {
        QFileDialog dialog(parent, "Save the Whiteboard", proposed,
                           "Jpeg Image (jpg)(*.jpg);;Portable Network Graphic (png)(*.png);;Bitmap Image (bmp)(*.bmp)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets ".jpg".
        dialog.setDefaultSuffix("jpg");
        // A cancelled dialog, or one with no file, gives an empty string.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    d.Folder = [parent] { return QFileDialog::getExistingDirectory(parent, "Save all whiteboards"); };
    d.PictureFile = [parent] {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            "Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)");
    };
    // text is both the proposed value and the answer.
    d.Input = [parent](const QString& caption, const QString& prompt, QString& text) {
        return ui::InputText(caption, prompt, text, parent);
    };
    return d;
}

} // namespace

// The order of construction matters. Dialogs must exist before anything can Ask. pointerPictures_
// must exist before BuildMenus fills the pointer menu and before boards are given their pointer
// images. pxDrawer_ must exist before the session that draws on it. HookSession comes after the
// menus, because new boards are given pmXboard_. UpdateBoardAccess comes last, because it touches
// buttons, tools and actions.
TfrmXBoard::TfrmXBoard(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    setFont(tahoma);
    resize(995, 619);
    Dialogs = RealDialogs(this);
    OpenSettings = [] { return OpenSettingsFile(); };
    pointerPictures_ = DrawPointerPictures();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pCentralToolbar_ = new FilledPanel(this, kToolbarColour, QColor(0xFF, 0x80, 0x80));
    pCentralToolbar_->setFixedHeight(40);
    column->addWidget(pCentralToolbar_);
    pxHolder_ = Panel(this, Qt::white);
    column->addWidget(pxHolder_, 1);
    auto* row = new QHBoxLayout(pxHolder_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    wbTools_ = Panel(pxHolder_, Qt::white);
    wbTools_->setFixedWidth(49);
    wbTools_->hide();
    row->addWidget(wbTools_);
    pxBoardHolder_ = new QWidget(pxHolder_);
    row->addWidget(pxBoardHolder_, 1);
    xScroller_ = new QScrollArea(pxBoardHolder_);
    xScroller_->setFrameShape(QFrame::NoFrame);
    xScroller_->setBackgroundRole(QPalette::Dark);
    xScroller_->setPalette(QPalette(kDrawerColour));
    xScroller_->verticalScrollBar()->setSingleStep(5);
    xScroller_->horizontalScrollBar()->setSingleStep(5);
    // The drawer is created without a parent, and setWidget makes it the scroll area's content.
    pxDrawer_ = Panel(nullptr, kDrawerColour);
    pxDrawer_->setContextMenuPolicy(Qt::CustomContextMenu);
    xScroller_->setWidget(pxDrawer_);
    // The drawer keeps the size it is given rather than following the viewport, and the scroll
    // bars show when it is larger.
    xScroller_->setWidgetResizable(false);
    // Resizes of the holder and wheel turns over the viewport are handled in eventFilter.
    pxBoardHolder_->installEventFilter(this);
    xScroller_->viewport()->installEventFilter(this);

    session_ = std::make_unique<BoardSession>(dm_, pxDrawer_, dm_.Folders.TempPath);
    BuildToolbar(pCentralToolbar_);
    BuildTools();
    BuildNewBoardPanel();
    BuildActions();
    BuildMenus();
    HookSession();
    capture_ = std::make_unique<TScreenRegionCapture>();
    capture_->OnAfterCapture = [this](const QImage& capture) { ScreenshotTaken(capture); };

    // The pen of the last session.
    penColour_ = graphics::ColorFromWire(dm_.Settings.pblStoredPenColor);
    // Forced opaque so the colour swatch is drawn solid whatever alpha was stored.
    penColour_.setAlpha(255);
    currentToolColor_ = penColour_;
    currentPenSize_ = dm_.Settings.pblStoredPenWidth;
    // The highlighter is four times the pen: a pen of 3 gives 12.
    currentHLSize_ = currentPenSize_ * 4;
    // A stored colour outside the grid gives -1, and the grid then marks black at index 0.
    colorPicker_->SetForegroundIndex(std::max(0, TColorGrid::IndexOf(penColour_)));
    // The slider clamps the stored width to 1 to 10. It signals SizeChanged only when the value
    // differs from its starting 1.
    wbSizeTool_->setValue(dm_.Settings.pblStoredPenWidth);
    currentColor_->update();
    UpdateBoardAccess();
}

TfrmXBoard::~TfrmXBoard() {
    if (clipArt_ != nullptr) clipArt_->close();
    // The surfaces are children of the drawing panel: the collection goes first.
    session_.reset();
}

// Draws the button's pictures for its three looks from one picture number. The "tag" property
// carries the tool or state the button stands for.
TKoviraImageButton* TfrmXBoard::ToolButton(QWidget* parent, const QString& name, int picture, const QString& hint,
                                           int tag) {
    auto* button = new TKoviraImageButton(parent);
    button->setObjectName(name);
    const auto kind = static_cast<XBoardPicture>(picture);
    button->SetPictureUnSelected(DrawXBoardPicture(kind, PictureLook::UnSelected));
    button->SetPictureSelected(DrawXBoardPicture(kind, PictureLook::Selected));
    button->SetPictureDisabled(DrawXBoardPicture(kind, PictureLook::Disabled));
    button->setToolTip(hint);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("tag", tag);
    return button;
}

// Searches all descendants by object name and gives null when none matches. The names used here
// are the ones set in the Build methods.
TKoviraImageButton* TfrmXBoard::Button(const QString& name) const { return findChild<TKoviraImageButton*>(name); }

void TfrmXBoard::BuildToolbar(QWidget* toolbar) {
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    cbxBoardList_ = new QComboBox(toolbar);
    QFont listFont("Tahoma");
    listFont.setPixelSize(15);
    cbxBoardList_->setFont(listFont);
    layout->addWidget(cbxBoardList_, 1);
    // activated fires only on a user's choice, so filling or changing the list from code does not
    // switch boards.
    connect(cbxBoardList_, &QComboBox::activated, this, &TfrmXBoard::BoardListSelected);
    struct Entry {
        const char* name;
        XBoardPicture picture;
        const char* hint;
        // Entries with a null handler are connected separately below.
        void (TfrmXBoard::*handler)();
    };
    const Entry entries[] = {
        {"wbBtn_GoTo", XBoardPicture::GoTo, "Jump to Slide #", &TfrmXBoard::GoToSlide},
        {"wbBtn_Prev", XBoardPicture::Previous, "Previous Page / Slide", &TfrmXBoard::PreviousBoard},
        {"wbBtn_Next", XBoardPicture::Next, "Next Page / Slide", &TfrmXBoard::NextBoard},
        {"wbBtn_Rotate", XBoardPicture::Rotate, "Rotate", &TfrmXBoard::RotateClicked},
        {"wbBtn_Presentations", XBoardPicture::Presentations, "Presentations and Documents", nullptr},
        {"wbBtn_NewBoard", XBoardPicture::NewBoard, "New Whiteboard", nullptr},
        {"wbBtn_RemoveBoard", XBoardPicture::RemoveBoard, "Remove This Whiteboard", &TfrmXBoard::RemoveBoardClicked},
        {"wbBtn_Scale", XBoardPicture::Scale, "Switch Size", &TfrmXBoard::ScaleClicked},
        {"wbBtn_Settings", XBoardPicture::Settings, "More Options", nullptr},
    };
    for (const Entry& e : entries) {
        // A gap sets the Scale button apart from the navigation buttons.
        if (QLatin1String(e.name) == QLatin1String("wbBtn_Scale")) layout->addSpacing(12);
        TKoviraImageButton* button = ToolButton(toolbar, e.name, int(e.picture), e.hint, 0);
        layout->addWidget(button);
        if (e.handler != nullptr) connect(button, &TKoviraImageButton::clicked, this, e.handler);
    }
    Button("wbBtn_GoTo")->hide();
    Button("wbBtn_Rotate")->setProperty("tag", -1);
    // The layout cycles from fit (the start-up value) to fit width, actual size and back.
    Button("wbBtn_Scale")->setProperty("tag", (dm_.Settings.pblWBScaleState + 1) % 3);
    connect(Button("wbBtn_Presentations"), &TKoviraImageButton::clicked, this, [this] {
        if (!PlayerMode() && OpenPresentations) OpenPresentations();
    });
    connect(Button("wbBtn_NewBoard"), &TKoviraImageButton::clicked, this, [this] {
        pnlNewBoard_->show();
        pnlNewBoard_->raise();
    });
    connect(Button("wbBtn_Settings"), &TKoviraImageButton::clicked, this, [this] {
        TKoviraImageButton* button = Button("wbBtn_Settings");
        // Refreshes the enabled states before the menu shows, since object selection and rights
        // change between opens.
        UpdateActions();
        pmWBSettings_->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

// Places eleven tool buttons 40 pixels apart from y 8, so the last one sits at y 408, above the
// colour swatch at 454 and the size slider at 491. The click wiring below refers to the buttons by
// their position in toolButtons_, so the order of entries must not change.
void TfrmXBoard::BuildTools() {
    struct Entry {
        XBoardPicture picture;
        const char* hint;
        int tag;
    };
    const Entry entries[] = {
        {XBoardPicture::Select, "Select", 100},   {XBoardPicture::Pencil, "Pencil", ptFreeHand},
        {XBoardPicture::Highliter, "Highliter", ptHighLite}, {XBoardPicture::Erazer, "Erazer", 101},
        {XBoardPicture::Text, "Text", ptText},    {XBoardPicture::Shape, "Shape", ptRect},
        {XBoardPicture::Grid, "Grid", ptCoordinateSystem},   {XBoardPicture::Pointer, "Pointer", 0},
        {XBoardPicture::Clipart, "Clipart", 103}, {XBoardPicture::Screenshot, "Screenshot", 103},
        {XBoardPicture::FromFile, "From File", 0},
    };
    int k = 0;
    for (const Entry& e : entries) {
        TKoviraImageButton* button = ToolButton(wbTools_, QString("wbt%1").arg(k + 1), int(e.picture), e.hint, e.tag);
        button->setFixedSize(32, 32);
        button->move(8, 8 + 40 * k);
        toolButtons_.push_back(button);
        ++k;
    }
    // Select, Pencil, Highliter, Erazer, Text and Grid only pass their own button to wbt1Click.
    for (int i : {0, 1, 2, 3, 4, 6})
        connect(toolButtons_[size_t(i)], &TKoviraImageButton::clicked, this,
                [this, i] { wbt1Click(toolButtons_[size_t(i)]); });
    // Shape first selects the tool, then offers the shapes in a menu at the button's right edge.
    connect(toolButtons_[5], &TKoviraImageButton::clicked, this, [this] {
        wbt1Click(toolButtons_[5]);
        pmShapes_->popup(toolButtons_[5]->mapToGlobal(QPoint(toolButtons_[5]->width(), 0)));
    });
    connect(toolButtons_[7], &TKoviraImageButton::clicked, this, [this] {
        // Pointer does not go through wbt1Click, so it clears the other buttons' selection itself
        // before offering the pointer pictures.
        for (TKoviraImageButton* b : toolButtons_) b->SetSelected(false);
        toolButtons_[7]->SetSelected(true);
        pmPointers_->popup(toolButtons_[7]->mapToGlobal(QPoint(toolButtons_[7]->width(), 0)));
    });
    // Clipart, Screenshot and From File start an action instead of selecting a drawing tool.
    connect(toolButtons_[8], &TKoviraImageButton::clicked, this, &TfrmXBoard::ShowClipArt);
    connect(toolButtons_[9], &TKoviraImageButton::clicked, this, &TfrmXBoard::Screenshot);
    connect(toolButtons_[10], &TKoviraImageButton::clicked, this, &TfrmXBoard::PictureFromFile);
    toolButtons_[0]->SetSelected(true);

    currentColor_ = new QWidget(wbTools_);
    currentColor_->setObjectName("currentColor");
    currentColor_->setToolTip("Color");
    currentColor_->setCursor(Qt::PointingHandCursor);
    currentColor_->setGeometry(12, 454, 24, 24);
    // The swatch has no paint or click code of its own: eventFilter paints it in penColour_ and
    // opens the colour grid on a click.
    currentColor_->installEventFilter(this);

    wbSizeTool_ = new QSlider(Qt::Vertical, wbTools_);
    wbSizeTool_->setObjectName("wbSizeTool");
    wbSizeTool_->setToolTip("Size");
    wbSizeTool_->setGeometry(10, 491, 32, 75);
    wbSizeTool_->setRange(1, 10);
    wbSizeTool_->setSingleStep(1);
    wbSizeTool_->setPageStep(1);
    // The vertical slider is inverted, so its values grow downwards from 1 at the top.
    wbSizeTool_->setInvertedAppearance(true);
    // Hidden until a text object is selected, and only for a user with rights (see
    // OnSelectedItem).
    wbSizeTool_->hide();
    connect(wbSizeTool_, &QSlider::valueChanged, this, &TfrmXBoard::SizeChanged);

    // The 160-wide grid is a child of pxHolder_ rather than the 49-wide tools panel, which would
    // clip it.
    colorPicker_ = new TColorGrid(pxHolder_);
    colorPicker_->move(8, 320);
    colorPicker_->hide();
    connect(colorPicker_, &TColorGrid::colourChosen, this, &TfrmXBoard::ChooseColor);
}

void TfrmXBoard::BuildNewBoardPanel() {
    pnlNewBoard_ = Panel(pxBoardHolder_, Qt::white);
    pnlNewBoard_->setFixedSize(446, 49);
    pnlNewBoard_->hide();
    auto* layout = new QHBoxLayout(pnlNewBoard_);
    layout->setContentsMargins(8, 8, 8, 8);
    const std::pair<const char*, QColor> squares[] = {
        {"White", Qt::white},         {"Black", Qt::black},           {"Dark Green", QColor(0x00, 0x40, 0x00)},
        {"Light Green", QColor(0x00, 0x80, 0x40)}, {"Grey", QColor(0x80, 0x80, 0x80)},
        {"Dark Grey", QColor(0x48, 0x48, 0x48)},   {"Blue", Qt::blue}, {"Dark Red", QColor(0x80, 0x00, 0x00)},
        {"Yellow", Qt::yellow},
    };
    for (const auto& [hint, colour] : squares) {
        auto* square = new QWidget(pnlNewBoard_);
        square->setObjectName(QString("newBoard ") + hint);
        square->setFixedSize(32, 32);
        square->setToolTip(hint);
        square->setCursor(Qt::PointingHandCursor);
        // A plain QWidget paints a style sheet background only when it has WA_StyledBackground.
        square->setStyleSheet(QString("background: %1; border: 1px solid #808080;").arg(colour.name()));
        square->setAttribute(Qt::WA_StyledBackground);
        // eventFilter recognises a square by this property and opens a new board in its colour.
        square->setProperty("colour", colour);
        square->installEventFilter(this);
        layout->addWidget(square);
    }
    TKoviraImageButton* fromFile = ToolButton(pnlNewBoard_, "KoviraImageButton3", int(XBoardPicture::FromFile), "From File", 0);
    TKoviraImageButton* close = ToolButton(pnlNewBoard_, "KoviraImageButton4", int(XBoardPicture::CloseToolbar), "Close Toolbar", 0);
    layout->addWidget(fromFile);
    layout->addWidget(close);
    connect(fromFile, &TKoviraImageButton::clicked, this, &TfrmXBoard::NewBoardFromFile);
    connect(close, &TKoviraImageButton::clicked, pnlNewBoard_, &QWidget::hide);
}

void TfrmXBoard::BuildActions() {
    // Makes an action whose tooltip and status tip are the hint and whose trigger calls the given
    // member.
    auto action = [this](const char* caption, const char* hint, void (TfrmXBoard::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    acXSaveToFile_ = action("Save Current Whiteboard As Image File", "Saves the current whiteboard to a file",
                            &TfrmXBoard::SaveToFile);
    acXSaveAllToFile_ = action("Save All Whiteboards", "Save all active whiteboards to local disk", &TfrmXBoard::SaveAllToFile);
    acxPaste_ = new QAction("Paste text from clipboard", this);
    // menuPoint_ is the cursor position in drawer coordinates, recorded when pmXboard_ last
    // opened.
    connect(acxPaste_, &QAction::triggered, this, [this] { PasteAt(menuPoint_); });
    acxDeleteObject_ = action("Delete this object", "", &TfrmXBoard::DeleteObject);
    acxBringToFront_ = action("Bring to front", "", &TfrmXBoard::BringToFront);
    acxSendToBack_ = action("Send to back", "", &TfrmXBoard::SendToBack);
    acxRemoveAllBoards_ = action("Remove All Whiteboards", "", &TfrmXBoard::RemoveAllBoardsClicked);
    // Storing a board in the library needs the presentation library, which is not part of this window.
    acUploadToLib_ = new QAction("Store Current Whitebaord to Presentations", this);
    acxEditText_ = action("Edit Text Object", "", &TfrmXBoard::EditText);
}

void TfrmXBoard::BuildMenus() {
    // Adds a menu item with its own caption that triggers the source action. It follows the
    // source's enabled state whenever the source changes.
    auto alias = [this](QMenu* menu, QAction* source, const char* caption) {
        QAction* shown = menu->addAction(caption);
        connect(shown, &QAction::triggered, source, &QAction::trigger);
        connect(source, &QAction::changed, shown, [shown, source] { shown->setEnabled(source->isEnabled()); });
    };
    pmXboard_ = new QMenu(this);
    pmXboard_->addAction("Object:")->setEnabled(false);
    pmXboard_->addSeparator();
    pmXboard_->addAction(acxEditText_);
    pmXboard_->addSeparator();
    pmXboard_->addAction(acxDeleteObject_);
    pmXboard_->addSeparator();
    pmXboard_->addAction(acxBringToFront_);
    pmXboard_->addAction(acxSendToBack_);
    pmXboard_->addSeparator();
    pmXboard_->addAction(acxPaste_);
    pmXboard_->addSeparator();
    alias(pmXboard_, acXSaveToFile_, "Save as an image file");
    alias(pmXboard_, acXSaveAllToFile_, "Save all whiteboards as image files");
    // Records where the menu opened, for Paste, and refreshes the enabled states before showing.
    connect(pmXboard_, &QMenu::aboutToShow, this, [this] {
        menuPoint_ = pxDrawer_->mapFromGlobal(QCursor::pos());
        UpdateActions();
    });
    connect(pxDrawer_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { pmXboard_->popup(pxDrawer_->mapToGlobal(at)); });

    pmShapes_ = new QMenu(this);
    auto* shapes = new QActionGroup(this);
    // A null caption marks a separator. The numbers are the tags that ChooseShape receives.
    const std::pair<const char*, int> shapeItems[] = {
        {"Line", 0}, {"Rectangle", 1}, {"Filled Rectangle", 10}, {nullptr, 0}, {"Oval", 2}, {"Filled Oval", 11},
        {nullptr, 0}, {"Triangle", 14}, {"Pentagon", 15}, {"Hexagon", 16}, {"Diamond", 17}, {"Parallelogram", 18},
        {"Trapezium", 19}, {"Cylinder", 20}, {"Cone", 21},
    };
    for (const auto& [caption, tag] : shapeItems) {
        if (caption == nullptr) {
            pmShapes_->addSeparator();
            continue;
        }
        QAction* item = pmShapes_->addAction(caption);
        item->setCheckable(true);
        // The group is exclusive, so only Rectangle starts checked and choosing another item
        // unchecks it.
        item->setChecked(tag == 1);
        item->setData(tag);
        shapes->addAction(item);
        // The structured binding is copied into an init-capture, because C++17 lambdas cannot
        // capture structured bindings directly.
        connect(item, &QAction::triggered, this, [this, tag = tag] { ChooseShape(tag); });
    }

    pmPointers_ = new QMenu(this);
    // The pointer pictures are the menu's only content: shown at their own size, not shrunk to small icons.
    pmPointers_->setStyle(new PictureMenuStyle(kPointerPictureSize, pmPointers_));
    // One caption-less item per pointer picture, with the picture's index as its data.
    for (int i = 0; i < pointerPictures_.size(); ++i) {
        QAction* item = pmPointers_->addAction(QIcon(QPixmap::fromImage(pointerPictures_[i])), QString());
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { ChoosePointer(i); });
    }

    pmWBSettings_ = new QMenu(this);
    miHideMarkup_ = pmWBSettings_->addAction("Markup and objects hidden");
    miHideMarkup_->setCheckable(true);
    connect(miHideMarkup_, &QAction::triggered, this, &TfrmXBoard::HideMarkupClicked);
    miRemoveMarkup_ = pmWBSettings_->addAction("Remove markup and objects");
    miRemoveMarkup_->setToolTip("Erase the markup and objects");
    connect(miRemoveMarkup_, &QAction::triggered, this, &TfrmXBoard::RemoveMarkupClicked);
    connect(pmWBSettings_->addAction("Remove all whiteboards"), &QAction::triggered, this,
            &TfrmXBoard::RemoveAllBoardsClicked);
    pmWBSettings_->addSeparator();
    connect(pmWBSettings_->addAction("Give Whiteboard Control to Everyone"), &QAction::triggered, this,
            [this] { dm_.GiveBanToEverybody(3); });
    connect(pmWBSettings_->addAction("Take Whiteboard Control from Everyone"), &QAction::triggered, this,
            [this] { dm_.GiveBanToEverybody(4); });
    pmWBSettings_->addSeparator();
    connect(pmWBSettings_->addAction("Presentations"), &QAction::triggered, this, [this] {
        if (!PlayerMode() && OpenPresentations) OpenPresentations();
    });
    pmWBSettings_->addSeparator();
    alias(pmWBSettings_, acXSaveToFile_, "Save as an image file");
    alias(pmWBSettings_, acXSaveAllToFile_, "Save all whiteboards as files");
    alias(pmWBSettings_, acUploadToLib_, "Upload to Presentations Library");
    pmWBSettings_->addSeparator();
    pmWBSettings_->addAction(acxPaste_);
    // Items in all four menus are at least 40 pixels high, room for the pointer pictures and
    // easier to hit.
    for (QMenu* menu : {pmXboard_, pmShapes_, pmPointers_, pmWBSettings_})
        menu->setStyleSheet("QMenu::item { min-height: 40px; padding: 0px 24px 0px 32px; }");

    UpdateActions();
}

void TfrmXBoard::HookSession() {
    // A new board gets the window's handlers and is read-only when the user may not draw. It is
    // added to the board list, and only when it is the selected active board does the window
    // rescale and reset the tools.
    session_->OnBoardAdded = [this](TActivePaintBox* board, bool selected) {
        AssignEventHandlers(board);
        board->SetReadonly(!HasRights());
        AddBoardToList(board, selected);
        if (selected && board == Active()) {
            UpdateScaleState();
            RestoreDefaults();
        }
    };
    session_->OnBoardRotated = [this](TActivePaintBox* board) {
        if (board == Active()) UpdateScaleState();
    };
    session_->OnBoardRemoving = [this](TActivePaintBox* board) {
        // Walks backwards, so removing an item does not shift the ones still to be checked. Items
        // are matched by the board pointer stored as item data.
        for (int i = cbxBoardList_->count() - 1; i >= 0; --i)
            if (cbxBoardList_->itemData(i).value<void*>() == board) cbxBoardList_->removeItem(i);
    };
    session_->OnSwitchToBoard = [this](int32_t index) { SwitchToBoard(index); };
    // The second argument is not used: every session message is shown as a warning with an OK
    // button.
    session_->ShowMessage = [this](const QString& text, const QString&) { Ask(text, ui::mtWarning, ui::mbOK); };
}

// ---------------------------------------------------------------- access

bool TfrmXBoard::PlayerMode() const { return dm_.ABrowserMode != 0; }
// Being a moderator needs a user type at or above kUserTypeModerator and never applies in player
// mode.
bool TfrmXBoard::IsModerator() const { return dm_.ClientRec.UserTypeID >= kUserTypeModerator && !PlayerMode(); }
bool TfrmXBoard::HasRights() const { return dm_.BoardAllowed && !PlayerMode(); }

// Applies the user's rights to the window. Moderators alone get board navigation, the board list
// and the settings. The tool column shows for a moderator or an allowed user outside player mode,
// but drawing needs BoardAllowed. So a moderator without BoardAllowed sees the tools while the
// boards stay read-only.
void TfrmXBoard::UpdateBoardAccess() {
    const bool moderator = IsModerator();
    cbxBoardList_->setEnabled(moderator);
    miHideMarkup_->setVisible(moderator);
    for (const char* name : {"wbBtn_Rotate", "wbBtn_Settings", "wbBtn_NewBoard", "wbBtn_Presentations",
                             "wbBtn_RemoveBoard", "wbBtn_Next", "wbBtn_Prev"})
        Button(name)->setVisible(moderator);
    const bool tools = !PlayerMode() && (moderator || dm_.BoardAllowed);
    wbTools_->setVisible(tools);
    if (!tools) pnlNewBoard_->hide();
    const bool mayDraw = HasRights();
    KoviraBoards().SetReadOnly(!mayDraw);
    // When drawing rights are lost, the tool falls back to Select.
    if (!mayDraw && Active() != nullptr) wbt1Click(toolButtons_[0]);
    UpdateActions();
}

void TfrmXBoard::UpdateActions() {
    const bool rights = HasRights();
    TActivePaintBox* board = Active();
    // Object actions need drawing rights, an active board and a selected object.
    const bool selected = rights && board != nullptr && board->SelectedObj() != nullptr;
    acxPaste_->setEnabled(rights);
    acxDeleteObject_->setEnabled(selected);
    acxBringToFront_->setEnabled(selected);
    acxSendToBack_->setEnabled(selected);
    acUploadToLib_->setEnabled(rights && board != nullptr);
    // selected is true only when board is not null, so SelectedObj is not called on a missing
    // board.
    acxEditText_->setEnabled(selected && board->SelectedObj()->Typ() == ptText);
}

int TfrmXBoard::Ask(const QString& text, ui::MsgDlgKind kind, int buttons) {
    // Without an Ask callback no dialog shows, and mrNone is returned as if nothing was chosen.
    return Dialogs.Ask ? Dialogs.Ask(text, kind, buttons) : int(ui::mrNone);
}

void TfrmXBoard::Notice(const QString& text, int durationMs) {
    if (Dialogs.Notice) Dialogs.Notice(text, QColor(0x80, 0x80, 0x80), durationMs);
}

// ---------------------------------------------------------------- surface events

void TfrmXBoard::AssignEventHandlers(TActivePaintBox* board) {
    session_->AssignEventHandlers(board);
    // Deletions are sent to the session only by a user with drawing rights. The board index and
    // modes are not used.
    board->OnBeforeDeleteObject = [this](int32_t, TPaintObject* object, TMode, TMouseMode) {
        if (HasRights()) session_->XSendObjectCommand(utDeleted, object);
    };
    board->ItemReordered = [this](uint32_t owner, int32_t boardIndex, int32_t item, int32_t moveTo) {
        if (HasRights()) session_->XReorderItem(owner, boardIndex, item, moveTo);
    };
    board->OnSelectedItem = [this](TPaintObject* object) {
        // A null selection leaves the size slider as it is, while the actions are still refreshed.
        if (object != nullptr) wbSizeTool_->setVisible(HasRights() && object->Typ() == ptText);
        UpdateActions();
    };
    // Whatever the session assigned to this handler above is replaced by null.
    board->OnModeChanged = nullptr;
    board->ItemPopupMenu = pmXboard_;
    board->SetPointerImages(pointerPictures_);
    board->ShowMessage = [this](const QString& text) { Ask(text, ui::mtWarning, ui::mbOK); };
    board->ChoosePictureFile = [this] { return Dialogs.PictureFile ? Dialogs.PictureFile() : QString(); };
}

void TfrmXBoard::ShowPointer(int32_t boardIndex, int x, int y, int32_t pointerIndex, bool show) {
    TActivePaintBox* board = Active();
    if (board == nullptr || board->Index() != boardIndex) return;
    // Board coordinates are scaled to the surface and then moved 12 pixels up and left: x 100 at
    // ScaleX 0.5 gives 38.
    board->ShowPointer(Round(x * board->ScaleX) - 12, Round(y * board->ScaleY) - 12, pointerIndex, show ? 1 : 0);
}

bool TfrmXBoard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pxBoardHolder_ && event->type() == QEvent::Resize) {
        // The holder has no layout, so the scroll area is sized by hand to fill it. The new-board
        // panel is pinned to the top-right corner: a holder 900 wide puts it at x 454.
        xScroller_->setGeometry(pxBoardHolder_->rect());
        pnlNewBoard_->move(std::max(0, pxBoardHolder_->width() - pnlNewBoard_->width()), 0);
        UpdateScaleState();
    } else if (watched == currentColor_ && event->type() == QEvent::Paint) {
        QPainter p(currentColor_);
        p.fillRect(currentColor_->rect(), penColour_);
        p.setPen(Qt::gray);
        p.drawRect(currentColor_->rect().adjusted(0, 0, -1, -1));
        // Returning true stops the widget's own painting from running after the swatch is filled.
        return true;
    } else if (watched == currentColor_ && event->type() == QEvent::MouseButtonRelease) {
        colorPicker_->show();
        colorPicker_->raise();
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched->property("colour").isValid()) {
        NewBoardWithColor(watched->property("colour").value<QColor>());
        return true;
    } else if (watched == xScroller_->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Handled here and returned true, so the scroll area's own wheel scrolling does not also
        // run.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmXBoard::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    QScrollBar* bar = xScroller_->verticalScrollBar();
    // Only the sign of the turn counts: each event moves the vertical bar by twice the system's
    // wheel lines, 6 steps with 3 lines, whatever the delta. Turning up lowers the value, which
    // scrolls towards the top.
    bar->setValue(bar->value() - (delta > 0 ? 1 : -1) * QApplication::wheelScrollLines() * 2);
    event->accept();
}

} // namespace kovira::whiteboard
