/*
 * A scroll area whose one child, rows_, holds every row's canvas, each placed at a fixed height by
 * LayoutRows. UserItems owns the nodes and gives the order for GetItem and GetCount; rowOrder_
 * holds non-owning pointers in on-screen order, and the two part ways after MoveToTop or
 * UpdateHandNumbers, while SortList sets both to one order. The hands, yes and no counters are
 * kept by AddCounts, SubtractCounts and each node's SetMotionMask. Every picture is drawn once at
 * construction and can be replaced with SetIcon.
 */
#include "TKoviraUserList.h"

#include "AttendeeIcons.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace kovira {

namespace {

// Compares by the user's locale rather than by character codes.
bool NameBefore(const TUserNode* a, const TUserNode* b) { return QString::localeAwareCompare(a->Name(), b->Name()) < 0; }

// Nodes with a hand number first, in number order; the rest by name.
bool HandBefore(const TUserNode* a, const TUserNode* b) {
    // Example: nodes with hand numbers 2 and 1 and two without come out as 1, 2, then the other
    // two by name.
    const bool aHand = a->MotionIndex() > 0;
    const bool bHand = b->MotionIndex() > 0;
    if (aHand != bHand) return aHand;
    if (aHand && a->MotionIndex() != b->MotionIndex()) return a->MotionIndex() < b->MotionIndex();
    return NameBefore(a, b);
}

} // namespace

TKoviraUserList::TKoviraUserList(QWidget* parent) : QScrollArea(parent), rows_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    rows_->setPalette(white);
    rows_->setAutoFillBackground(true);
    setWidget(rows_);
    // kDrawn follows IconIndex order, as slot i gets the picture kDrawn[i]; a new IconIndex value
    // needs an entry at the same position.
    static constexpr AttendeeIcon kDrawn[IconCount] = {
        AttendeeIcon::User,        AttendeeIcon::Positive,    AttendeeIcon::Negative,      AttendeeIcon::Smile,
        AttendeeIcon::HandUp,      AttendeeIcon::Applause,    AttendeeIcon::MicAllowed,    AttendeeIcon::MicDisabled,
        AttendeeIcon::MicActive,   AttendeeIcon::ScreenSharing, AttendeeIcon::Typing,      AttendeeIcon::VideoOn,
        AttendeeIcon::ScreenSharingControl, AttendeeIcon::Ready};
    for (int i = 0; i < IconCount; ++i) icons_[i] = DrawAttendeeIcon(kDrawn[i]);
}

// Nodes go before their rows' parent.
TKoviraUserList::~TKoviraUserList() {
    // rowOrder_ only points at nodes, so it is emptied before UserItems deletes them, and each
    // node deletes its canvas.
    rowOrder_.clear();
    UserItems.clear();
}

void TKoviraUserList::SetIcon(IconIndex index, const QPixmap& picture) {
    // copy() makes the list's own deep copy; every row is then repainted with it.
    icons_[index] = picture.copy();
    for (const auto& node : UserItems) node->Panel()->update();
}

TUserNode* TKoviraUserList::Add(uint32_t AUID, const QString& AUserName) {
    // The node creates its canvas as a child of rows_; show() is needed because a child added to
    // an already shown widget stays hidden.
    UserItems.push_back(std::make_unique<TUserNode>(AUID, AUserName, *this, rows_));
    TUserNode* node = UserItems.back().get();
    rowOrder_.push_back(node);
    node->Panel()->show();
    LayoutRows();
    return node;
}

// A mask can carry several bits; each one adjusts its own counter.
void TKoviraUserList::SubtractCounts(uint32_t mask) {
    if (mask & kMotionHandBit) --FHandsCount;
    if (mask & kMotionYesBit) --FPositiveCount;
    if (mask & kMotionNoBit) --FNegativeCount;
}

void TKoviraUserList::AddCounts(uint32_t mask) {
    if (mask & kMotionHandBit) ++FHandsCount;
    if (mask & kMotionYesBit) ++FPositiveCount;
    if (mask & kMotionNoBit) ++FNegativeCount;
}

void TKoviraUserList::Remove(uint32_t AUID) {
    const auto it = std::find_if(UserItems.begin(), UserItems.end(), [AUID](const auto& n) { return n->UID() == AUID; });
    // An unknown UID does nothing.
    if (it == UserItems.end()) return;
    TUserNode* node = it->get();
    // The node's feedback is taken off the counters, and Selected and Me are cleared, before the
    // node is freed so neither points at a deleted node.
    SubtractCounts(node->MotionMask());
    if (Selected == node) Selected = nullptr;
    if (Me == node) Me = nullptr;
    std::erase(rowOrder_, node);
    UserItems.erase(it);
    LayoutRows();
}

void TKoviraUserList::ClearItems() {
    rowOrder_.clear();
    UserItems.clear();
    // Set straight to zero instead of subtracting each node's mask.
    FHandsCount = FNegativeCount = FPositiveCount = 0;
    Selected = nullptr;
    Me = nullptr;
    LayoutRows();
}

TUserNode* TKoviraUserList::ItemByUID(uint32_t AUID) const {
    for (const auto& node : UserItems)
        if (node->UID() == AUID) return node.get();
    return nullptr;
}

const TClientInfo* TKoviraUserList::DataByUID(uint32_t AUID) const {
    const TUserNode* node = ItemByUID(AUID);
    return node ? node->Data : nullptr;
}

TUserNode* TKoviraUserList::GetItem(int AIndex) const {
    // Indexes follow UserItems order, not screen order; out of range gives null.
    if (AIndex < 0 || AIndex >= GetCount()) return nullptr;
    return UserItems[static_cast<size_t>(AIndex)].get();
}

void TKoviraUserList::Select(TUserNode* node) {
    // Select(nullptr) clears the selection.
    if (Selected) Selected->SetSelected(false);
    Selected = node;
    if (node) node->SetSelected(true);
}

void TKoviraUserList::SortList(TKoviraListSortOption ASortBy) {
    // Sorts raw pointers with stable_sort, so nodes with equal keys keep their current UserItems
    // order.
    std::vector<TUserNode*> order;
    for (const auto& node : UserItems) order.push_back(node.get());
    switch (ASortBy) {
    case esFullName: std::stable_sort(order.begin(), order.end(), NameBefore); break;
    case esMikeStatus:
        std::stable_sort(order.begin(), order.end(), [](const TUserNode* a, const TUserNode* b) {
            // Higher microphone status first, names breaking ties.
            if (a->MicrophoneStatus() != b->MicrophoneStatus()) return a->MicrophoneStatus() > b->MicrophoneStatus();
            return NameBefore(a, b);
        });
        break;
    // Leaves the order as is, yet the screen still takes UserItems order below, undoing MoveToTop.
    case esCamStatus: break;
    case esUserType:
        std::stable_sort(order.begin(), order.end(), [](const TUserNode* a, const TUserNode* b) {
            // Higher user type first, names breaking ties.
            if (a->UserType() != b->UserType()) return a->UserType() > b->UserType();
            return NameBefore(a, b);
        });
        break;
    case esHands: std::stable_sort(order.begin(), order.end(), HandBefore); break;
    }
    std::vector<std::unique_ptr<TUserNode>> sorted;
    for (TUserNode* node : order) {
        // Moves each owner into the new order by a linear search per node; each pointer in `order`
        // came from UserItems, so every search finds its node.
        const auto it = std::find_if(UserItems.begin(), UserItems.end(), [node](const auto& n) { return n.get() == node; });
        sorted.push_back(std::move(*it));
    }
    UserItems = std::move(sorted);
    rowOrder_ = order;
    LayoutRows();
}

void TKoviraUserList::UpdateHandNumbers() {
    // Sorts only UserItems, so the rows on screen keep their places.
    std::stable_sort(UserItems.begin(), UserItems.end(), [](const auto& a, const auto& b) { return HandBefore(a.get(), b.get()); });
    int next = 0;
    // Only nodes whose mask is exactly the hand bit are numbered, 1, 2, ... in the sorted order;
    // hands numbered 3 and 5 become 1 and 2, every other node gets 0.
    for (const auto& node : UserItems) node->SetMotionIndex(node->MotionMask() == kMotionHandBit ? ++next : 0);
}

std::vector<TUserNode*> TKoviraUserList::RowsInOrder() const { return rowOrder_; }

// The viewport's width, so the rows leave room for the vertical scroll bar.
int TKoviraUserList::RowWidth() const { return viewport()->width(); }

void TKoviraUserList::PlaceRow(TUserNode* node, int top) { node->Panel()->setGeometry(0, top, RowWidth(), kUserRowHeight); }

void TKoviraUserList::LayoutRows() {
    // Height is rows times kUserRowHeight, at least 1 with no rows.
    rows_->resize(RowWidth(), std::max(1, static_cast<int>(rowOrder_.size()) * kUserRowHeight));
    int top = 0;
    for (TUserNode* node : rowOrder_) {
        PlaceRow(node, top);
        top += kUserRowHeight;
    }
}

void TKoviraUserList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Lays the rows out again so they follow the viewport's new width.
    LayoutRows();
}

} // namespace kovira
