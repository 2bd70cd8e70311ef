#pragma once

// The whiteboard view of the classroom: the board toolbar on top, the tool
// column on the left and the active board in the middle. It owns the boards
// of the session, connects every surface to the board commands, keeps the
// tool settings across boards and decides what the user may do.

#include "ui/dialogs/MessageDialog.h"
#include "whiteboard/BoardGeometry.h"
#include "whiteboard/BoardSession.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QScrollArea;
class QSettings;
class QSlider;

namespace kovira {
class TDM;
class TKoviraImageButton;
} // namespace kovira

namespace kovira::whiteboard {

class TColorGrid;
class TfrmClipArt;
class TScreenRegionCapture;

// Everything the window asks the user through a dialog. The defaults show the
// real dialogs; tests answer them in code.
struct XBoardDialogs {
    std::function<int(const QString& text, ui::MsgDlgKind kind, int buttons)> Ask;
    std::function<void(const QString& text, const QColor& colour, int durationMs)> Notice;
    std::function<QString(const QString& proposedName)> SaveFileName;
    std::function<QString()> Folder;
    std::function<QString()> PictureFile;
    std::function<bool(const QString& caption, const QString& prompt, QString& text)> Input;
};

// What the window needs to know about the presentation on show.
struct PresentationState {
    bool current = false;
    int32_t currentSlide = 0;
    int32_t slideCount = 0;
};

class TfrmXBoard : public QWidget {
    Q_OBJECT
public:
    explicit TfrmXBoard(TDM& dm, QWidget* parent = nullptr);
    ~TfrmXBoard() override;

    BoardSession& Session() { return *session_; }
    TXKoviraWhiteBoards& KoviraBoards() { return session_->Boards(); }
    XBoardDialogs Dialogs;
    PresentationState Presentation;
    std::function<void(int32_t slide)> LaunchSlide;
    std::function<void()> OpenPresentations;
    // Where the pen settings are kept; the user's settings file unless replaced.
    std::function<std::unique_ptr<QSettings>()> OpenSettings;

    // ---- Operations used by the classroom ----
    void AddBoardToList(TActivePaintBox* board, bool setActive);
    void UpdateBoardAccess();
    void SwitchToBoard(int32_t index);
    void AssignEventHandlers(TActivePaintBox* board);
    void ShowPointer(int32_t boardIndex, int x, int y, int32_t pointerIndex, bool show);
    void SetPencilWidthState(bool enabled) { KoviraBoards().SetPencilWidthState(enabled); }
    void RemoveAllBoards();
    void UpdateScaleState();
    TKoviraImageButton* getSelectedWbButton() const;
    void StoreDefaults();
    void RestoreDefaults();
    // The tool buttons' common handler; the sender's tag chooses the tool.
    void wbt1Click(TKoviraImageButton* sender);

    // ---- Controls, named for tests and the classroom ----
    QComboBox* cbxBoardList() const { return cbxBoardList_; }
    TKoviraImageButton* Button(const QString& name) const;
    QSlider* wbSizeTool() const { return wbSizeTool_; }
    QWidget* wbTools() const { return wbTools_; }
    QWidget* pnlNewBoard() const { return pnlNewBoard_; }
    QWidget* pxDrawer() const { return pxDrawer_; }
    QMenu* pmShapes() const { return pmShapes_; }
    QMenu* pmPointers() const { return pmPointers_; }
    QMenu* pmXboard() const { return pmXboard_; }
    QMenu* pmWBSettings() const { return pmWBSettings_; }
    QAction* miHideMarkup() const { return miHideMarkup_; }
    TColorGrid* colorPicker() const { return colorPicker_; }
    QColor CurrentColor() const { return penColour_; }

    // ---- Handlers, public so tests and menus run the same paths ----
    void ChooseColor(const QColor& colour);
    void SizeChanged(int position);
    void ChooseShape(int tag);
    void ChoosePointer(int index);
    void BoardListSelected(int entry);
    void PreviousBoard();
    void NextBoard();
    void GoToSlide();
    void ScaleClicked();
    void NewBoardWithColor(const QColor& colour);
    void NewBoardFromFile();
    void PictureFromFile();
    void Screenshot();
    void ScreenshotTaken(const QImage& capture);
    void RemoveBoardClicked();
    void RemoveAllBoardsClicked();
    void RemoveMarkupClicked();
    void HideMarkupClicked();
    void RotateClicked();
    void DeleteObject();
    void BringToFront();
    void SendToBack();
    void PasteAt(QPoint drawerPoint);
    void EditText();
    void SaveToFile();
    void SaveAllToFile();
    void ShowClipArt();

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbar(QWidget* toolbar);
    void BuildTools();
    void BuildNewBoardPanel();
    void BuildActions();
    void BuildMenus();
    void HookSession();
    TKoviraImageButton* ToolButton(QWidget* parent, const QString& name, int picture, const QString& hint, int tag);
    bool HasRights() const;
    bool IsModerator() const;
    bool PlayerMode() const;
    TActivePaintBox* Active() const { return session_->Boards().ActiveBoard(); }
    void ApplyToolToBoard(TActivePaintBox& board, int tag);
    void ApplyColourToBoard(TActivePaintBox& board) const;
    void SavePenSettings(const TActivePaintBox& board);
    void UpdateSelectedText(TActivePaintBox& board);
    void SelectEntryOf(TActivePaintBox* board);
    void ActivateFromList(TActivePaintBox* board);
    // The picture the user picks; null when cancelled or unreadable (the user is told).
    QImage ChoosePicture(QString& file);
    void PlaceOrCreateFromPicture(const QString& file, const QImage& picture);
    void CreateBoardFromPicture(const QString& title, const QImage& picture);
    void UpdateActions();
    int Ask(const QString& text, ui::MsgDlgKind kind, int buttons);
    void Notice(const QString& text, int durationMs);

    TDM& dm_;
    std::unique_ptr<BoardSession> session_;

    QWidget* pCentralToolbar_ = nullptr;
    QComboBox* cbxBoardList_ = nullptr;
    QWidget* pxHolder_ = nullptr;
    QWidget* wbTools_ = nullptr;
    QWidget* pxBoardHolder_ = nullptr;
    QScrollArea* xScroller_ = nullptr;
    QWidget* pxDrawer_ = nullptr;
    QWidget* pnlNewBoard_ = nullptr;
    TColorGrid* colorPicker_ = nullptr;
    QWidget* currentColor_ = nullptr;
    QSlider* wbSizeTool_ = nullptr;
    std::vector<TKoviraImageButton*> toolButtons_; // wbt1 ... wbt11 in order
    QMenu* pmXboard_ = nullptr;
    QMenu* pmShapes_ = nullptr;
    QMenu* pmPointers_ = nullptr;
    QMenu* pmWBSettings_ = nullptr;
    QAction* miHideMarkup_ = nullptr;
    QAction* miRemoveMarkup_ = nullptr;
    QAction* acXSaveToFile_ = nullptr;
    QAction* acXSaveAllToFile_ = nullptr;
    QAction* acxPaste_ = nullptr;
    QAction* acxDeleteObject_ = nullptr;
    QAction* acxBringToFront_ = nullptr;
    QAction* acxSendToBack_ = nullptr;
    QAction* acxRemoveAllBoards_ = nullptr;
    QAction* acUploadToLib_ = nullptr;
    QAction* acxEditText_ = nullptr;
    QPoint menuPoint_;
    TfrmClipArt* clipArt_ = nullptr;
    std::unique_ptr<TScreenRegionCapture> capture_;
    QList<QImage> pointerPictures_;
    bool layingOut_ = false;
    QColor penColour_ = Qt::black; // the colour square's

    // The tool settings kept across boards.
    TMode currentMode_ = tmBrowse;
    TPaintTyp currentTool_ = ptNone;
    int32_t currentPointerIndex_ = 0;
    QColor currentToolColor_ = Qt::black;
    int32_t currentPenSize_ = 2;
    int32_t currentHLSize_ = 8;
    int32_t currentTextSize_ = 12;
};

} // namespace kovira::whiteboard
