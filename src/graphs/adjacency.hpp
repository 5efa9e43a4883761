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

// Read access to every vertex's list: from one compact copy of them all when
// there is one, else from the lists themselves.
template <class Entry>
class Lists {
 public:
  Lists(const std::vector<std::vector<Entry>>& separate, const std::size_t* start, const Entry* entries)
      : separate_(&separate), start_(start), entries_(entries) {}

  std::size_t size() const { return separate_->size(); }
  std::span<const Entry> out(Vertex v) const {
    if (start_ == nullptr) return (*separate_)[v];
    return {entries_ + start_[v], entries_ + start_[v + 1]};
  }

 private:
  const std::vector<std::vector<Entry>>* separate_;
  const std::size_t* start_;  // null when there is no compact copy
  const Entry* entries_;
};

// Named vertices, each with its list of outgoing entries in insertion order.
// A vertex whose list is empty only receives edges; the others are the keys of
// the graph's adjacency map, in numbering order.
template <class Name, class Entry>
class AdjacencyList {
 public:
  std::size_t size() const { return names_.size(); }
  const Name& name(Vertex v) const { return names_[v]; }
  const std::vector<Entry>& out(Vertex v) const { return lists_[v]; }
  // For changing the list of `v`; drops the compact copy.
  std::vector<Entry>& out(Vertex v) {
    drop_compact();
    return lists_[v];
  }

  template <class Key>
  std::optional<Vertex> find(const Key& name) const {
    auto found = ids_.find(name);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
  }

  // The lists for a search, valid until the next change. The first read after
  // a change copies them into one array in numbering order, which a search
  // over many vertices walks much faster than an array per vertex; without
  // the memory for that copy, the search reads the lists themselves.
  Lists<Entry> lists() const {
    if (compact_start_.empty()) {
      try {
        make_compact();
      } catch (const std::bad_alloc&) {
        drop_compact();
      }
    }
    if (compact_start_.empty()) return {lists_, nullptr, nullptr};
    return {lists_, compact_start_.data(), compact_entries_.data()};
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
  // neighbours so that the one to try first is on top. A frame resumes a
  // vertex's list where it left off instead, so the stack holds one entry per
  // vertex on the current path rather than one per edge.
  std::vector<Vertex> depth_first(Vertex origin, Neighbours neighbours) const
    requires std::is_same_v<Entry, Vertex>
  {
    // The neighbours not yet tried lie between `next` and `stop`; walking
    // from the last, `next` is one past the one to try.
    struct Frame {
      const Vertex* next;
      const Vertex* stop;
    };
    const Lists<Vertex> graph = lists();
    const bool first_first = neighbours == Neighbours::first_first;
    auto enter = [&](Vertex v) -> Frame {
      const std::span<const Vertex> list = graph.out(v);
      const Vertex* begin = list.data();
      const Vertex* end = begin + list.size();
      return first_first ? Frame{begin, end} : Frame{end, begin};
    };
    std::vector<char> visited(size(), false);
    std::vector<Vertex> order{origin};
    visited[origin] = true;
    std::vector<Frame> frames{enter(origin)};
    support::SignalCheck signals;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      Vertex next = no_vertex;
      while (frame.next != frame.stop) {
        signals.tick();
        const Vertex candidate = first_first ? *frame.next++ : *--frame.next;
        if (!visited[candidate]) {
          next = candidate;
          break;
        }
      }
      if (next == no_vertex) {
        frames.pop_back();
        continue;
      }
      visited[next] = true;
      order.push_back(next);
      frames.push_back(enter(next));
    }
    return order;
  }

  template <class Result = Name>
  std::vector<Result> names(const std::vector<Vertex>& vertices) const {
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
    drop_compact();
    const auto id = static_cast<Vertex>(names_.size());
    names_.emplace_back(name);
    lists_.emplace_back();
    ids_.emplace(names_.back(), id);
    return id;
  }

 private:
  // Every list in numbering order: the list of v is
  // compact_entries_[compact_start_[v], compact_start_[v + 1]).
  void make_compact() const {
    compact_start_.reserve(size() + 1);
    compact_start_.push_back(0);
    for (const std::vector<Entry>& list : lists_) compact_start_.push_back(compact_start_.back() + list.size());
    compact_entries_.reserve(compact_start_.back());
    for (const std::vector<Entry>& list : lists_) {
      compact_entries_.insert(compact_entries_.end(), list.begin(), list.end());
    }
  }

  void drop_compact() const {
    compact_start_ = {};
    compact_entries_ = {};
  }

  support::HashMap<Name, Vertex> ids_;
  std::vector<Name> names_;
  std::vector<std::vector<Entry>> lists_;  // parallel to names_
  // A copy of lists_ made for reading; empty when there is none.
  mutable std::vector<std::size_t> compact_start_;
  mutable std::vector<Entry> compact_entries_;
};

}  // namespace quillmere::graphs
