/*
 * Checks how AddDirtyRect collects rectangles in a DirtyRectList. After Reset(0) every non-empty
 * rectangle widens a single bounding box. After Reset(1) rectangles stay separate entries, and
 * containment either drops the new rectangle or empties an old one. A list already at kCapacity
 * folds into one bounding rectangle before taking more.
 */
#include "dxdraw/geometry/dirty_rect_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DxDraw::AddDirtyRect;
using DxDraw::DirtyRectList;

// Copies the first count entries so that a whole list can be compared in one expectation.
std::vector<win::RECT> Entries(const DirtyRectList& list) { return {list.rects, list.rects + list.count}; }

TEST(DirtyRectList, UnionModeMergesIntoOneRectangleAndIgnoresEmptyOnes) {
  DirtyRectList list;
  list.Reset(0);
  AddDirtyRect(&list, {5, 5, 5, 9});    // empty: ignored
  AddDirtyRect(&list, {30, 40, 20, 50});  // inverted: ignored
  EXPECT_EQ(list.count, 0);
  AddDirtyRect(&list, {100, 100, 110, 110});
  EXPECT_EQ(Entries(list), std::vector<win::RECT>({{100, 100, 110, 110}})) << "the zeroed start takes no part";
  AddDirtyRect(&list, {700, 500, 710, 520});
  EXPECT_EQ(Entries(list), std::vector<win::RECT>({{100, 100, 710, 520}}));
}

TEST(DirtyRectList, ListModeDropsContainedRectangles) {
  DirtyRectList list;
  list.Reset(1);
  AddDirtyRect(&list, {10, 10, 20, 20});
  AddDirtyRect(&list, {50, 50, 60, 60});
  EXPECT_EQ(AddDirtyRect(&list, {12, 12, 18, 18}), 2) << "inside an earlier entry: nothing added";
  AddDirtyRect(&list, {0, 0, 30, 30});  // holds the first entry, which is emptied
  // The contained first entry keeps its slot as an all-zero rectangle instead of being removed, so
  // count stays at 3.
  EXPECT_EQ(Entries(list), std::vector<win::RECT>({{0, 0, 0, 0}, {50, 50, 60, 60}, {0, 0, 30, 30}}));
  EXPECT_EQ(AddDirtyRect(&list, {1, 1, 1, 1}), 3) << "empty rectangles are ignored, not held by emptied entries";
}

TEST(DirtyRectList, AFullListCollapsesIntoItsBoundsInsteadOfDroppingRectangles) {
  DirtyRectList list;
  list.Reset(1);
  for (int32_t i = 0; i < DirtyRectList::kCapacity; ++i) AddDirtyRect(&list, {i, 0, i + 1, 1});
  ASSERT_EQ(list.count, DirtyRectList::kCapacity);
  AddDirtyRect(&list, {0, 10, 1, 11});
  // The kCapacity one-pixel entries and the new one collapse into their union: x runs from 0 to
  // kCapacity and y from 0 to 11.
  EXPECT_EQ(Entries(list), std::vector<win::RECT>({{0, 0, DirtyRectList::kCapacity, 11}}));
  AddDirtyRect(&list, {600, 0, 601, 1});
  EXPECT_EQ(list.count, 2) << "the list goes on after collapsing";
}

}  // namespace
