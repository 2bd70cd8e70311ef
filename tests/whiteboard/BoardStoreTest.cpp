// The reference server's board store: what a late joiner will be sent.
#include "server/BoardStore.h"

#include <gtest/gtest.h>

namespace kovira::server {
namespace {

using namespace whiteboard;

BoardObjectEntry Object(int32_t board, int32_t id, int32_t update, bool withPicture, int32_t x = 0) {
    PaintObjectRecord r;
    r.typ = ptImg;
    r.x = x;
    r.objectID = 999; // the stream's own idea; the header decides
    if (withPicture) r.picture = ImageBlock{ibtJpeg, {0xFF, 0xD8, 0xFF, 0xD9}};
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

} // namespace
} // namespace kovira::server
