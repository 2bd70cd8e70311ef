// The reference server's board store: what a late joiner will be sent.
#include "server/BoardStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace kovira::server {
namespace {

using namespace whiteboard;

BoardObjectEntry Object(int32_t board, int32_t id, int32_t update, bool withPicture, int32_t x = 0,
                        size_t pictureBytes = 4) {
    PaintObjectRecord r;
    r.typ = ptImg;
    r.x = x;
    r.objectID = 999; // the stream's own idea; the header decides
    if (withPicture) r.picture = ImageBlock{ibtJpeg, std::vector<uint8_t>(pictureBytes, 0xFF)};
    MemoryStream stream;
    WritePaintObjectRecord(stream, r);
    BoardObjectEntry entry;
    entry.header = {7, update, board, id, 1, 0};
    entry.stream = stream.TakeBytes();
    return entry;
}

TEST(BoardStore, ObjectsKeepHeaderIdentityAndTheirPictureAcrossChanges) {
    BoardStore store;
    ASSERT_TRUE(store.ApplyObject(Object(1, 4, utNew, true)));
    ASSERT_TRUE(store.ApplyObject(Object(1, 4, utChanged, false, 50)));
    const StoredBoard& first = *store.Find(1);
    ASSERT_EQ(first.objects.size(), 1u);
    EXPECT_EQ(first.objects[0].record.objectID, 4);
    EXPECT_EQ(first.objects[0].record.x, 50);
    ASSERT_TRUE(first.objects[0].record.picture.has_value()); // a move does not lose the picture
    EXPECT_FALSE(store.ApplyObject(Object(9, 1, utNew, false)));  // unknown board
    BoardObjectEntry broken = Object(1, 5, utNew, false);
    broken.stream.resize(10);
    EXPECT_FALSE(store.ApplyObject(broken));
    ASSERT_TRUE(store.ApplyObject(Object(1, 4, utDeleted, false)));
    EXPECT_TRUE(store.Find(1)->objects.empty());
}

TEST(BoardStore, RemovingAllKeepsTheNamedBoardAndOnlyEmptiesTheFirst) {
    BoardStore store;
    CreateBoardPayload request;
    request.width = 100000; // clamped
    request.height = 0;
    const int32_t a = *store.Create(request);
    const int32_t b = *store.Create(request);
    EXPECT_EQ(store.Find(a)->header.width, kMaxBoardSide);
    EXPECT_EQ(store.Find(a)->header.height, 1);
    store.ApplyObject(Object(1, 1, utNew, false));
    store.Remove(-1, b);
    ASSERT_EQ(store.All().size(), 2u);
    EXPECT_NE(store.Find(b), nullptr);
    EXPECT_TRUE(store.Find(1)->objects.empty());
    EXPECT_EQ(store.activeBoard, b);
    for (size_t i = store.All().size(); i < BoardStore::kMaxBoards; ++i) ASSERT_TRUE(store.Create(request));
    EXPECT_FALSE(store.Create(request));
}

TEST(BoardStore, ReorderAndRotateFollowTheClientsRules) {
    BoardStore store;
    for (int id = 1; id <= 3; ++id) store.ApplyObject(Object(1, id, utNew, false));
    store.Reorder(1, 1, 7, -1);
    store.Reorder(1, 3, 7, 0);
    store.Reorder(1, 2, 7, 3); // outside the list: nothing
    const auto& objects = store.Find(1)->objects;
    EXPECT_EQ(objects[0].objectID, 3);
    EXPECT_EQ(objects[1].objectID, 2);
    EXPECT_EQ(objects[2].objectID, 1);

    store.Rotate(1, 0x100); // no background: not even the type changes
    EXPECT_EQ(store.Find(1)->header.imageType, 0);
    CreateBoardPayload slide;
    slide.width = 40;
    slide.height = 20;
    slide.picture = ImageBlock{ibtJpeg, {0xFF, 0xD8}};
    const int32_t s = *store.Create(slide);
    store.Rotate(s, 0x101);
    EXPECT_EQ(store.Find(s)->header.imageType, 0x101);
    EXPECT_EQ(store.Find(s)->header.width, 20);
    const BoardDescription headers = store.Describe(*store.Find(s), true);
    EXPECT_TRUE(headers.picture.empty());
    EXPECT_TRUE(store.Describe(*store.Find(s), false).hasBGImage);
}

// A member with board rights keeps sending pictures: the room's memory stays
// bounded, and whatever leaves the board gives its room back.
TEST(BoardStore, WhatARoomHoldsIsBoundedAndFreedAgain) {
    constexpr size_t kPicture = 100'000;
    BoardStore store(5 * kPicture);
    const auto picture = [&](int32_t board, int32_t id, int32_t update = utNew) {
        return store.ApplyObject(Object(board, id, update, true, 0, kPicture));
    };
    int32_t stored = 0;
    while (stored < 10 && picture(1, stored + 1)) ++stored;
    EXPECT_EQ(stored, 4); // the fifth picture does not fit beside the board and the other four
    EXPECT_LE(store.StoredBytes(), 5 * kPicture);

    CreateBoardPayload slide;
    slide.picture = ImageBlock{ibtJpeg, std::vector<uint8_t>(kPicture, 0xFF)};
    EXPECT_FALSE(store.Create(slide)); // a background counts as much as an object's picture

    // A refused change leaves the stored object whole; a move without a picture still fits.
    EXPECT_FALSE(store.ApplyObject(Object(1, 1, utChanged, true, 7, 2 * kPicture)));
    EXPECT_EQ(store.Find(1)->objects[0].record.picture->encoded.size(), kPicture);
    EXPECT_TRUE(store.ApplyObject(Object(1, 1, utChanged, false, 9)));
    EXPECT_EQ(store.Find(1)->objects[0].record.x, 9);
    EXPECT_EQ(store.Find(1)->objects[0].record.picture->encoded.size(), kPicture);

    struct Release {
        const char* how;
        std::function<void()> act;
    };
    const Release releases[] = {
        {"deleting an object", [&] { store.ApplyObject(Object(1, 4, utDeleted, false)); }},
        {"clearing the board", [&] { store.ClearObjects(1); }},
        {"removing the board", [&] { store.Remove(-1, 1); }},
    };
    for (const Release& release : releases) {
        const size_t before = store.StoredBytes();
        release.act();
        EXPECT_LT(store.StoredBytes(), before) << release.how;
        EXPECT_TRUE(store.Create(slide)) << release.how; // what was given back can be filled again
    }
    store.Remove(-1, 1);
    EXPECT_EQ(store.StoredBytes(), BoardStore(5 * kPicture).StoredBytes()); // back to the empty room
}

} // namespace
} // namespace kovira::server
