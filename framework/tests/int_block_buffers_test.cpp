// The int block lists, the view item list and the plain-text check of the JT model-view code.

#include <gtest/gtest.h>

#include <string>

#include "framework/generic_buffers.h"

namespace {

// Positions are written in terms of N, the block size of B, so the same steps hit the block
// boundaries whatever size a list type uses.
template <class B>
void check_int_buffer() {
  constexpr int N = B::block_size;
  SCOPED_TRACE(N);
  const struct {
    int i, block, slot;
  } splits[] = {{0, 0, 0}, {N - 1, 0, N - 1}, {N, 1, 0}, {2 * N + 5, 2, 5}};
  for (const auto& s : splits) {
    int b = -1, sl = -1;
    // The return value is the index at which the block starts, not the block number: 2 * N + 5
    // gives block 2, slot 5 and returns 2 * N.
    EXPECT_EQ(B::split_index(s.i, &b, &sl), s.block * N);
    EXPECT_EQ(b, s.block);
    EXPECT_EQ(sl, s.slot);
  }

  B buf;
  buf.clear();  // an empty list stays empty
  EXPECT_EQ(buf.getCount(), 0);
  // An index outside the list reads as -1. The values 3 * i + 1 stored below are positive, so they
  // cannot be mistaken for it.
  EXPECT_EQ(buf.getItem(0), -1);
  // The value after a full block opens the next block and is found there.
  for (int i = 0; i <= N; ++i) ASSERT_EQ(buf.addTo(3 * i + 1), 1);
  EXPECT_EQ(buf.getCount(), N + 1);
  EXPECT_EQ(buf.getItem(N), 3 * N + 1);
  EXPECT_EQ(buf.getItem(N - 1), 3 * N - 2);
  EXPECT_EQ(buf.getItem(N + 1), -1);  // the count
  EXPECT_EQ(buf.getItem(-1), -1);

  // Dropping the last block keeps the full blocks before it, and adding goes on after them.
  for (int i = N + 1; i < N + N / 2; ++i) buf.addTo(3 * i + 1);
  // The second block is partly filled here, with N + N / 2 values in all, so the count must fall
  // back to exactly N.
  buf.removeLastBlock();
  EXPECT_EQ(buf.getCount(), N);
  EXPECT_EQ(buf.getItem(N - 1), 3 * N - 2);
  EXPECT_EQ(buf.getItem(N), -1);
  ASSERT_EQ(buf.addTo(7), 1);
  EXPECT_EQ(buf.getItem(N), 7);
  buf.removeLastBlock();
  buf.removeLastBlock();
  EXPECT_EQ(buf.getCount(), 0);
  EXPECT_EQ(buf.getItem(0), -1);
  // One removal more than there are blocks: on an empty list it must leave the count at 0.
  buf.removeLastBlock();
  EXPECT_EQ(buf.getCount(), 0);

  for (int i = 0; i < 2 * N + 3; ++i) buf.addTo(i);
  buf.clear();
  EXPECT_EQ(buf.getCount(), 0);
  EXPECT_EQ(buf.getItem(5), -1);
  ASSERT_EQ(buf.addTo(42), 1);
  EXPECT_EQ(buf.getItem(0), 42);
}

}  // namespace

TEST(IntBlockBuffers, BigAndSmall) {
  check_int_buffer<Generic_Int_Big_Buffer>();
  check_int_buffer<Generic_Int_Small_Buffer>();
}

TEST(ViewItemList, ItemsOwnTheirNamesAndTexts) {
  view_item_list list;
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.first, nullptr);
  std::string name = "Model View";
  EXPECT_EQ(list.addItem(name.c_str()), 0);
  // Changing the caller's string after the add shows that the item holds its own copy of the name.
  name[0] = 'X';
  EXPECT_EQ(list.addItem("Section A"), 1);
  EXPECT_EQ(list.addItem(nullptr), 2);
  ASSERT_EQ(list.count, 3);
  const view_item* a = list.first;
  EXPECT_STREQ(a->name, "Model View");
  EXPECT_EQ(a->identifier, -1);
  EXPECT_EQ(a->flags, 0);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_STREQ(a->next->name, "Section A");
  EXPECT_STREQ(list.last->name, "");
  EXPECT_EQ(list.last->next, nullptr);

  view_item* b = list.first->next;
  EXPECT_EQ(view_item_list::addText(b, "datum A"), 1);
  EXPECT_EQ(view_item_list::addText(b, "note 2"), 1);
  EXPECT_EQ(view_item_list::addText(b, nullptr), 0);
  ASSERT_NE(b->texts, nullptr);
  EXPECT_STREQ(b->texts->text, "datum A");
  EXPECT_STREQ(b->texts->next->text, "note 2");
  // The item stays linked in the list and can take texts again, so freeAll below also meets an
  // item whose name is null.
  view_item_list::freeItem(b);
  EXPECT_EQ(b->name, nullptr);
  EXPECT_EQ(b->texts, nullptr);
  EXPECT_EQ(view_item_list::addText(b, "again"), 1);

  list.freeAll();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.addItem("after"), 0);
  EXPECT_STREQ(list.first->name, "after");
}

TEST(PlainAscii, TopBitMakesTextNotPlain) {
  // The boundary lies between \x7f, still plain, and \x80. A null pointer and an empty text count
  // as plain.
  const struct {
    const char* text;
    int want;
  } rows[] = {{nullptr, 1}, {"", 1}, {"Model View 1", 1}, {"\x7f~", 1},
              {"Vue \xc3\xa9", 0}, {"\x80", 0}, {"A\xff", 0}};
  for (const auto& r : rows) EXPECT_EQ(is_plain_ascii(r.text), r.want) << (r.text ? r.text : "null");
}
