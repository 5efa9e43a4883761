#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "binding/binding.hpp"

// The storage shared by the three graph classes. A vertex is numbered densely
// in the order in which it first appears, so that the searches work on plain
// arrays indexed by number; the keyed hash map only translates names.
namespace quillmere::graphs {

using Vertex = std::uint32_t;

// Marks "no vertex" in per-call arrays such as a search's predecessors.
inline constexpr Vertex no_vertex = std::numeric_limits<Vertex>::max();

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
    binding::SignalCheck signals;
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
    if (vertices_.size() >= no_vertex) binding::fault("capacity overflow");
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
  binding::HashMap<Name, Vertex> ids_;
  std::vector<Record> vertices_;
};

}  // namespace quillmere::graphs
