#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "support/fault.hpp"
#include "support/hash.hpp"
#include "support/platform.hpp"
#include "support/signals.hpp"

// The storage shared by the three graph classes. A vertex is numbered densely
// in the order in which it first appears, so that the searches work on plain
// arrays indexed by number; the keyed hash map only translates names.
namespace quillmere::graphs {

using Vertex = std::uint32_t;

// Marks "no vertex" in per-call arrays such as a search's predecessors.
inline constexpr Vertex no_vertex = std::numeric_limits<Vertex>::max();

// Which neighbour of a vertex a depth-first walk tries first.
enum class Neighbours { first_first, last_first };

// A position in a compact copy. Four bytes keep more of the positions in
// cache; lists with more entries than they reach are read where they are.
using Offset = std::uint32_t;

// Every vertex's list in numbering order in one array: the list of v is
// entries[start[v], start[v + 1]). Searches over many vertices walk it much
// faster than an array per vertex.
template <class Entry>
struct Compact {
  std::vector<Offset> start;  // empty when there is no copy
  std::vector<Entry> entries;
};

// Read access to every vertex's list: from a compact copy of them all when
// there is one, else from the lists themselves.
template <class Entry>
class Lists {
 public:
  explicit Lists(const std::vector<std::vector<Entry>>& separate)
      : count_(separate.size()), separate_(separate.data()) {}
  explicit Lists(const Compact<Entry>& compact)
      : count_(compact.start.size() - 1), start_(compact.start.data()), entries_(compact.entries.data()) {}

  std::size_t size() const { return count_; }
  std::span<const Entry> out(Vertex v) const {
    if (start_ == nullptr) return separate_[v];
    return {entries_ + start_[v], entries_ + start_[v + 1]};
  }
  // Asks for the list of `v` ahead of a step into it. A compact copy's bounds
  // are few enough to stay cached, so the hint goes to the entries themselves;
  // separate lists, read only past the offsets' reach, get none.
  void prefetch(Vertex v) const {
    if (start_ != nullptr) QUILLMERE_PREFETCH(entries_ + start_[v]);
  }

 private:
  std::size_t count_;
  const std::vector<Entry>* separate_ = nullptr;
  const Offset* start_ = nullptr;  // null when reading the lists themselves
  const Entry* entries_ = nullptr;
};

// A depth-first walk in progress at `node`, whose neighbours not yet tried
// lie between `next` and `stop`; walking from the last, `next` is one past the
// one to try.
struct WalkFrame {
  const Vertex* next;
  const Vertex* stop;
  Vertex node;
};

// A walk is at most as deep as there are vertices. Room for that up front
// spares the copies of a growing stack, and the pages a shallow walk never
// reaches are never touched.
inline std::vector<WalkFrame> walk_frames(std::size_t vertices) {
  std::vector<WalkFrame> frames;
  frames.reserve(vertices);
  return frames;
}

// How many frames down a walk backing up asks for the list it will resume.
inline constexpr std::size_t resume_ahead = 4;

// The depth-first walk from `root` through the vertices not yet `visited`,
// each vertex's neighbours tried in the order `neighbours` names: a vertex is
// marked when it is entered and finishes after every neighbour that was
// unvisited when its turn came. `entered` sees the pre-order, `finished` the
// post-order. A frame resumes a vertex's list where it left off, so the stack
// holds one frame per vertex on the current path rather than one per edge,
// and deep graphs stay off the native stack.
template <Neighbours neighbours, class Entered, class Finished>
void walk(Lists<Vertex> lists, Vertex root, std::vector<bool>& visited, std::vector<WalkFrame>& frames,
          support::SignalCheck& signals, Entered entered, Finished finished) {
  // Walking from the last, the neighbour to try lies just before `next`.
  constexpr bool forward = neighbours == Neighbours::first_first;
  constexpr std::ptrdiff_t step = forward ? 1 : -1;
  constexpr std::ptrdiff_t tried = forward ? 0 : -1;
  for (Vertex node = root;;) {
    visited[node] = true;
    entered(node);
    const std::span<const Vertex> out = lists.out(node);
    // The next vertex entered is likely one of these.
    for (Vertex next : out) lists.prefetch(next);
    const Vertex* const begin = out.data();
    const Vertex* const end = begin + out.size();
    // Built in place: GCC copies a braced temporary through the stack in
    // halves and reads it back whole, which stalls every step.
    frames.emplace_back(forward ? begin : end, forward ? end : begin, node);
    // Back up to the nearest frame with an unvisited neighbour left.
    for (;;) {
      WalkFrame& frame = frames.back();
      const Vertex* next = frame.next;
      const Vertex* const stop = frame.stop;
      while (next != stop && visited[next[tried]]) {
        signals.tick();
        next += step;
      }
      if (next != stop) {
        signals.tick();
        node = next[tried];
        frame.next = next + step;
        break;
      }
      finished(frame.node);
      frames.pop_back();
      if (frames.empty()) return;
      // Backing up often resumes several frames in a row, each at a list
      // last read long ago.
      if (frames.size() > resume_ahead) QUILLMERE_PREFETCH(frames[frames.size() - 1 - resume_ahead].next);
    }
  }
}

// Named vertices, each with its list of outgoing entries in insertion order.
// A vertex whose list is empty only receives edges; the others are the keys of
// the graph's adjacency map, in numbering order.
template <class Name, class Entry>
class AdjacencyList {
 public:
  std::size_t size() const { return names_.size(); }
  const Name& name(Vertex v) const { return names_[v]; }
  const std::vector<Entry>& out(Vertex v) const { return lists_[v]; }
  // For changing the list of `v`; drops the copies made for reading.
  std::vector<Entry>& out(Vertex v) {
    drop_copies();
    return lists_[v];
  }

  template <class Key>
  std::optional<Vertex> find(const Key& name) const {
    auto found = ids_.find(name);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
  }

  // The lists for a search, valid until the next change. The first read after
  // a change makes a compact copy of them; without the memory for that copy,
  // the search reads the lists themselves.
  Lists<Entry> lists() const {
    if (compact_.start.empty()) {
      try {
        compact();
      } catch (const std::bad_alloc&) {  // read the lists themselves
      }
    }
    if (compact_.start.empty()) return Lists<Entry>(lists_);
    return Lists<Entry>(compact_);
  }

  // The edges reversed, valid until the next change: for each vertex, the
  // tails of the entries that name it, in the order of a walk over the
  // vertices and their lists. Made on the first read after a change and kept
  // beside the compact copy, whose size it has.
  Lists<Vertex> reversed() const
    requires std::is_same_v<Entry, Vertex>
  {
    if (reversed_.start.empty() && reversed_lists_.empty()) reverse(lists());
    if (reversed_.start.empty()) return Lists<Vertex>(reversed_lists_);
    return Lists<Vertex>(reversed_);
  }

  // The vertices reachable from `origin` in breadth-first order over plain
  // vertex lists. Marking on enqueue keeps the order of marking on dequeue
  // (first arrivals leave first) without queueing a vertex twice.
  std::vector<Vertex> breadth_first(Vertex origin) const
    requires std::is_same_v<Entry, Vertex>
  {
    const Lists<Vertex> graph = lists();
    std::vector<char> visited(size(), false);
    std::vector<Vertex> queue{origin};
    visited[origin] = true;
    support::SignalCheck signals;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      for (Vertex next : graph.out(queue[head])) {
        signals.tick();
        if (visited[next]) continue;
        visited[next] = true;
        queue.push_back(next);
      }
    }
    return queue;
  }

  // The vertices reachable from `origin` in depth-first pre-order: the order
  // of a stack that marks a vertex when it is popped and pushes its unvisited
  // neighbours so that the one to try first is on top.
  std::vector<Vertex> depth_first(Vertex origin, Neighbours neighbours) const
    requires std::is_same_v<Entry, Vertex>
  {
    const Lists<Vertex> graph = lists();
    std::vector<bool> visited(size(), false);
    std::vector<Vertex> order;
    std::vector<WalkFrame> frames = walk_frames(size());
    support::SignalCheck signals;
    const auto entered = [&](Vertex v) { order.push_back(v); };
    if (neighbours == Neighbours::first_first) {
      walk<Neighbours::first_first>(graph, origin, visited, frames, signals, entered, [](Vertex) {});
    } else {
      walk<Neighbours::last_first>(graph, origin, visited, frames, signals, entered, [](Vertex) {});
    }
    return order;
  }

  template <class Result = Name>
  std::vector<Result> names(std::span<const Vertex> vertices) const {
    std::vector<Result> result;
    result.reserve(vertices.size());
    for (Vertex v : vertices) result.push_back(name(v));
    return result;
  }

  // Runs `body`, which may intern vertices and append entries, as one step:
  // if it throws, the vertices it added are forgotten again. Entries it
  // appended to older vertices are its own to take back.
  template <class Body>
  void change(Body&& body) {
    const std::size_t known = names_.size();
    try {
      body();
    } catch (...) {
      lists_.resize(known);
      while (names_.size() > known) {
        ids_.erase(names_.back());
        names_.pop_back();
      }
      throw;
    }
  }

  // The number of `name`, numbering it if it is new. Call inside `change`.
  template <class Key>
  Vertex intern(const Key& name) {
    if (auto found = ids_.find(name); found != ids_.end()) return found->second;
    if (names_.size() >= no_vertex) support::fault("capacity overflow");
    drop_copies();
    const auto id = static_cast<Vertex>(names_.size());
    names_.emplace_back(name);
    lists_.emplace_back();
    ids_.emplace(names_.back(), id);
    return id;
  }

 private:
  static constexpr std::size_t offset_reach = std::numeric_limits<Offset>::max();

  // Fills compact_, unless the lists hold more entries than offsets reach.
  void compact() const {
    std::size_t total = 0;
    for (const std::vector<Entry>& list : lists_) total += list.size();
    if (total > offset_reach) return;
    Compact<Entry> copy;
    copy.start.reserve(size() + 1);
    copy.start.push_back(0);
    for (const std::vector<Entry>& list : lists_) {
      copy.start.push_back(static_cast<Offset>(copy.start.back() + list.size()));
    }
    copy.entries.reserve(total);
    for (const std::vector<Entry>& list : lists_) copy.entries.insert(copy.entries.end(), list.begin(), list.end());
    compact_ = std::move(copy);
  }

  // Fills reversed_, or reversed_lists_ when there are more entries than
  // offsets reach.
  void reverse(const Lists<Vertex>& lists) const {
    const std::size_t count = lists.size();
    // Counts of tails by head, then where each head's tails begin.
    std::vector<std::size_t> next(count + 1, 0);
    for (Vertex tail = 0; tail < count; ++tail) {
      for (Vertex head : lists.out(tail)) ++next[head + 1];
    }
    for (std::size_t v = 0; v < count; ++v) next[v + 1] += next[v];
    if (next[count] > offset_reach) {
      std::vector<std::vector<Vertex>> separate(count);
      for (Vertex tail = 0; tail < count; ++tail) {
        for (Vertex head : lists.out(tail)) separate[head].push_back(tail);
      }
      reversed_lists_ = std::move(separate);
      return;
    }
    Compact<Vertex> copy;
    copy.start.reserve(count + 1);
    for (std::size_t begin : next) copy.start.push_back(static_cast<Offset>(begin));
    copy.entries.resize(next[count]);
    for (Vertex tail = 0; tail < count; ++tail) {
      for (Vertex head : lists.out(tail)) copy.entries[next[head]++] = tail;
    }
    reversed_ = std::move(copy);
  }

  void drop_copies() const {
    compact_ = {};
    reversed_ = {};
    reversed_lists_ = {};
  }

  support::HashMap<Name, Vertex> ids_;
  std::vector<Name> names_;
  std::vector<std::vector<Entry>> lists_;  // parallel to names_
  // Copies made for reading, each empty when there is none.
  mutable Compact<Entry> compact_;
  mutable Compact<Vertex> reversed_;
  mutable std::vector<std::vector<Vertex>> reversed_lists_;
};

}  // namespace quillmere::graphs
