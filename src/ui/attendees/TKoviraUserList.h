#pragma once

// The attendee list: a scrolling column of 38-pixel painted rows, one per
// attendee, with the name and status marks (feedback or user picture, hand
// number, microphone, camera, screen sharing, typing, content received).
// Clicks on the marks are reported through three events; elsewhere on a row
// the row menu opens. The list also counts raised hands and yes/no answers.

#include "TUserNode.h"

#include <QPixmap>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace kovira {

enum TKoviraListSortOption { esFullName = 0, esMikeStatus = 1, esCamStatus = 2, esUserType = 3, esHands = 4 };

class TKoviraUserList : public QScrollArea {
    Q_OBJECT

public:
    using NodeEvent = std::function<void(TUserNode*)>;

    explicit TKoviraUserList(QWidget* parent = nullptr);
    ~TKoviraUserList() override;

    TUserNode* Add(uint32_t AUID, const QString& AUserName);
    void Remove(uint32_t AUID);
    void ClearItems();
    TUserNode* ItemByUID(uint32_t AUID) const;
    const TClientInfo* DataByUID(uint32_t AUID) const;
    int GetCount() const { return static_cast<int>(UserItems.size()); }
    TUserNode* GetItem(int AIndex) const;

    void SortList(TKoviraListSortOption ASortBy);
    void UpdateHandNumbers();
    void SetPopupMenu(QMenu* APopupMenu) { FPopupMenu = APopupMenu; }
    QMenu* UserMenu() const { return FPopupMenu; }

    // Selection: the previous node is unmarked, this one marked.
    void Select(TUserNode* node);
    TUserNode* Selected = nullptr;
    // The own user's node.
    TUserNode* Me = nullptr;

    int HandsCount() const { return FHandsCount; }
    int PositiveCount() const { return FPositiveCount; }
    int NegativeCount() const { return FNegativeCount; }

    NodeEvent OnMikeImageClick;
    NodeEvent OnCamImageClick;
    NodeEvent OnMotionImageClick;

    enum IconIndex {
        IconUser, IconPositive, IconNegative, IconSmile, IconHandUp, IconApplause, IconMicAllowed,
        IconMicDisabled, IconMicActive, IconScreenSharing, IconTyping, IconVideoOn, IconScreenSharingControl,
        IconReady, IconCount
    };
    // The list keeps its own copy of every picture; a null picture draws nothing.
    void SetIcon(IconIndex index, const QPixmap& picture);
    const QPixmap& Icon(IconIndex index) const { return icons_[index]; }

    // Rows in their on-screen order, top first.
    std::vector<TUserNode*> RowsInOrder() const;
    // The rows' width.
    int RowWidth() const;

private:
    friend class TUserNode;
    friend class TKoviraUserCanvas;

    void LayoutRows();
    void PlaceRow(TUserNode* node, int top);
    void SubtractCounts(uint32_t mask);
    void AddCounts(uint32_t mask);
    void resizeEvent(QResizeEvent* event) override;

    std::vector<std::unique_ptr<TUserNode>> UserItems;
    std::vector<TUserNode*> rowOrder_;
    QWidget* rows_;
    QMenu* FPopupMenu = nullptr;
    int FHandsCount = 0;
    int FNegativeCount = 0;
    int FPositiveCount = 0;
    QPixmap icons_[IconCount];
};

} // namespace kovira
