#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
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

// Named vertices, each with its list of outgoing entries in insertion order.
// A vertex whose list is empty only receives edges; the others are the keys of
// the graph's adjacency map, in numbering order.
template <class Name, class Entry>
class AdjacencyList {
 public:
  std::size_t size() const { return vertices_.size(); }
  const Name& name(Vertex v) const { return vertices_[v].name; }
  std::vector<Entry>& out(Vertex v) { return vertices_[v].out; }
  const std::vector<Entry>& out(Vertex v) const { return vertices_[v].out; }

  template <class Key>
  std::optional<Vertex> find(const Key& name) const {
    auto found = ids_.find(name);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
  }

  // The vertices reachable from `origin` in breadth-first order over plain
  // vertex lists. Marking on enqueue keeps the order of marking on dequeue
  // (first arrivals leave first) without queueing a vertex twice.
  std::vector<Vertex> breadth_first(Vertex origin) const
    requires std::is_same_v<Entry, Vertex>
  {
    std::vector<char> visited(size(), false);
    std::vector<Vertex> queue{origin};
    visited[origin] = true;
    support::SignalCheck signals;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      for (Vertex next : out(queue[head])) {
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
    struct Frame {
      Vertex node;
      std::size_t left;  // neighbours not yet tried
    };
    std::vector<char> visited(size(), false);
    std::vector<Vertex> order{origin};
    visited[origin] = true;
    std::vector<Frame> frames{{origin, out(origin).size()}};
    const bool first_first = neighbours == Neighbours::first_first;
    support::SignalCheck signals;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const std::vector<Vertex>& list = out(frame.node);
      Vertex next = no_vertex;
      while (frame.left > 0) {
        signals.tick();
        const Vertex candidate = first_first ? list[list.size() - frame.left] : list[frame.left - 1];
        --frame.left;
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
      frames.push_back({next, out(next).size()});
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
    const std::size_t known = vertices_.size();
    try {
      body();
    } catch (...) {
      while (vertices_.size() > known) {
        ids_.erase(vertices_.back().name);
        vertices_.pop_back();
      }
      throw;
    }
  }

  // The number of `name`, numbering it if it is new. Call inside `change`.
  template <class Key>
  Vertex intern(const Key& name) {
    if (auto found = ids_.find(name); found != ids_.end()) return found->second;
    if (vertices_.size() >= no_vertex) support::fault("capacity overflow");
    const auto id = static_cast<Vertex>(vertices_.size());
    vertices_.push_back({Name(name), {}});
    ids_.emplace(vertices_.back().name, id);
    return id;
  }

 private:
  struct Record {
    Name name;
    std::vector<Entry> out;
  };
  support::HashMap<Name, Vertex> ids_;
  std::vector<Record> vertices_;
};

}  // namespace quillmere::graphs
