#pragma once
// Release of the singly linked block chains behind the chunked containers.

// Deletes every block from `first` on, after `release_items` has freed what the block
// owns, and leaves `first` null.
template <class Block, class Release>
void free_block_chain(Block*& first, Release release_items) {
  while (first) {
    Block* next = first->next;
    release_items(*first);
    delete first;
    first = next;
  }
}

template <class Block>
void free_block_chain(Block*& first) {
  free_block_chain(first, [](Block&) {});
}
