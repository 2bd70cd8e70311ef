// Handles, hit tests and bounds of a paint object, from the layout tables.
#include "whiteboard/PaintObject.h"

#include <gtest/gtest.h>

namespace kovira::whiteboard {
namespace {

TPaintObject Make(TPaintTyp typ, int x, int y, int x2, int y2, bool multiLine = false) {
    TPaintObject o(nullptr, 1, 1);
    o.SetTyp(typ);
    o.SetMultiLine(multiLine);
    o.SetBounds(x, y, x2, y2);
    return o;
}

TEST(ObjectGeometry, HandlesSitOutsideTheBoundsAndOnlyWhereTheKindHasThem) {
    const TPaintObject rect = Make(ptRect, 100, 50, 161, 91); // mX = 130, mY = 70
    const QPoint expected[8] = {{93, 43}, {127, 43}, {162, 43}, {162, 67}, {162, 92}, {127, 92}, {93, 92}, {93, 67}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rect.Boxes()[size_t(i)], QRect(expected[i], QSize(6, 6))) << i;
        EXPECT_EQ(rect.HandleAt(expected[i].x() + 5, expected[i].y() + 5), i) << i;
        EXPECT_NE(rect.HandleAt(expected[i].x() + 6, expected[i].y()), i) << "the right edge is outside";
    }
    const TPaintObject line = Make(ptLine, 10, 10, 50, 50);
    EXPECT_EQ(line.HandleAt(4, 4), 0);
    EXPECT_EQ(line.HandleAt(52, 52), 4);
    EXPECT_EQ(line.HandleAt(27, 4), -1); // no top-middle handle on a line
    for (TPaintTyp none : {ptFreeHand, ptHighLite, ptPointer, ptNone, ptText})
        EXPECT_EQ(Make(none, 100, 100, 200, 200).HandleAt(93, 93), -1) << int(none);
    EXPECT_EQ(Make(ptText, 100, 100, 200, 200, true).HandleAt(93, 93), 0); // multi-line text has them
    // Near the left edge a handle's box starts at or before 0, yet it still answers.
    EXPECT_EQ(Make(ptRect, 3, 3, 40, 40).HandleAt(-2, -2), 0);
}

TEST(ObjectGeometry, HitTests) {
    // Distances from (-4, -4) and to (104, 4), each rounded to tens: 110 = 50 + 60 at (46, 0).
    const TPaintObject line = Make(ptLine, 0, 0, 100, 0);
    EXPECT_TRUE(line.HitTest(46, 0));
    EXPECT_FALSE(line.HitTest(46, 30));
    const TPaintObject rect = Make(ptRect, 100, 100, 200, 150);
    EXPECT_TRUE(rect.HitTest(90, 140));
    EXPECT_FALSE(rect.HitTest(89, 140));
    EXPECT_FALSE(rect.HitTest(210, 140)); // X2 + 10 is outside
    // Centre zone: (150, 125) ± (25, 12.5 → 12); a tiny object gets at least 2 each way.
    EXPECT_TRUE(rect.CentreHitTest(126, 114));
    EXPECT_FALSE(rect.CentreHitTest(124, 125));
    EXPECT_FALSE(rect.CentreHitTest(150, 112));
    const TPaintObject tiny = Make(ptRect, 10, 10, 12, 12);
    EXPECT_TRUE(tiny.CentreHitTest(9, 9));
    EXPECT_FALSE(tiny.CentreHitTest(8, 11));
}

TEST(ObjectGeometry, NormalizeBoundsOrdersAndGivesAClickTwentyUnits) {
    TPaintObject swapped = Make(ptCirc, 80, 90, 20, 30);
    swapped.NormalizeBounds();
    EXPECT_EQ(QRect(QPoint(swapped.X(), swapped.Y()), QPoint(swapped.X2(), swapped.Y2())), QRect(QPoint(20, 30), QPoint(80, 90)));
    TPaintObject click = Make(ptRect, 5, 6, 5, 6);
    click.NormalizeBounds();
    EXPECT_EQ(click.X2(), 25);
    EXPECT_EQ(click.Y2(), 26);
    TPaintObject line = Make(ptLine, 80, 90, 20, 30);
    line.NormalizeBounds();
    EXPECT_EQ(line.X(), 80); // a line keeps its direction
}

TEST(ObjectGeometry, TextThatTrimsToNothingIsEmptyAndKeepsItsBounds) {
    TPaintObject text = Make(ptText, 10, 10, 60, 30);
    text.SetText("   \t ");
    EXPECT_TRUE(text.Text().isEmpty());
    EXPECT_EQ(text.X2(), 60);
    text.SetText("Fitted");
    EXPECT_NE(text.X2(), 60);
}

} // namespace
} // namespace kovira::whiteboard
