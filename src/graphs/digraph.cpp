#include "graphs/digraph.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "support/platform.hpp"
#include "support/signals.hpp"

namespace quillmere::graphs {
namespace {

// A walk in progress at `node`, whose neighbours from `next` to `end` are
// not tried yet.
struct Frame {
  const Vertex* next;
  const Vertex* end;
  Vertex node;
};

// How many frames down a walk backing up asks for the list it will resume.
inline constexpr std::size_t resume_ahead = 4;

// The depth-first walk from `root` through the vertices not yet `visited`,
// each vertex's neighbours tried in list order: a vertex is marked when it is
// entered and finishes after every neighbour that was unvisited when its turn
// came. `entered` sees the pre-order, `finished` the post-order. Explicit
// frames keep deep graphs off the native stack.
template <class Entered, class Finished>
void walk(Lists<Vertex> lists, Vertex root, std::vector<bool>& visited, std::vector<Frame>& frames,
          support::SignalCheck& signals, Entered entered, Finished finished) {
  for (Vertex node = root;;) {
    visited[node] = true;
    entered(node);
    const std::span<const Vertex> out = lists.out(node);
    // The next vertex entered is likely one of these.
    for (Vertex next : out) lists.prefetch(next);
    // Built in place: GCC copies a braced temporary through the stack in
    // halves and reads it back whole, which stalls every step.
    frames.emplace_back(out.data(), out.data() + out.size(), node);
    // Back up to the nearest frame with an unvisited neighbour left.
    for (;;) {
      Frame& frame = frames.back();
      const Vertex* next = frame.next;
      const Vertex* const end = frame.end;
      while (next != end && visited[*next]) {
        signals.tick();
        ++next;
      }
      if (next != end) {
        signals.tick();
        frame.next = next + 1;
        node = *next;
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

// A walk is at most as deep as there are vertices. Room for that up front
// spares the copies of a growing stack, and the pages a shallow walk never
// reaches are never touched.
std::vector<Frame> frame_stack(std::size_t vertices) {
  std::vector<Frame> frames;
  frames.reserve(vertices);
  return frames;
}

// The post-order of the walks from each unvisited key.
std::vector<Vertex> finishing_order(const Lists<Vertex>& lists) {
  const std::size_t count = lists.size();
  std::vector<bool> visited(count, false);
  std::vector<Vertex> finished;
  finished.reserve(count);
  std::vector<Frame> frames = frame_stack(count);
  support::SignalCheck signals;
  for (Vertex key = 0; key < count; ++key) {
    if (visited[key] || lists.out(key).empty()) continue;
    walk(lists, key, visited, frames, signals, [](Vertex) {}, [&](Vertex node) { finished.push_back(node); });
  }
  return finished;
}

}  // namespace

void Digraph::add_edge(std::uint64_t u, std::uint64_t v) {
  adjacency_.change([&] {
    const Vertex tail = adjacency_.intern(u);
    const Vertex head = adjacency_.intern(v);
    adjacency_.out(tail).push_back(head);
  });
}

std::vector<std::uint64_t> Digraph::dfs(std::uint64_t start) const {
  const auto origin = adjacency_.find(start);
  if (!origin) return {start};
  return adjacency_.names(adjacency_.depth_first(*origin, Neighbours::first_first));
}

std::vector<std::uint64_t> Digraph::bfs(std::uint64_t start) const {
  const auto origin = adjacency_.find(start);
  if (!origin) return {start};
  return adjacency_.names(adjacency_.breadth_first(*origin));
}

std::vector<std::uint64_t> Digraph::topological_sort() const {
  std::vector<Vertex> finished = finishing_order(adjacency_.lists());
  std::reverse(finished.begin(), finished.end());
  return adjacency_.names(finished);
}

std::vector<std::vector<std::uint64_t>> Digraph::kosaraju_sharir() const {
  const std::vector<Vertex> finished = finishing_order(adjacency_.lists());
  const Lists<Vertex> reversed = adjacency_.reversed();
  // The components lie one after another in the pre-order of the walks.
  std::vector<bool> visited(adjacency_.size(), false);
  std::vector<Vertex> order;
  order.reserve(adjacency_.size());
  std::vector<std::size_t> ends;
  std::vector<Frame> frames = frame_stack(adjacency_.size());
  support::SignalCheck signals;
  for (auto root = finished.rbegin(); root != finished.rend(); ++root) {
    if (visited[*root]) continue;
    walk(reversed, *root, visited, frames, signals, [&](Vertex node) { order.push_back(node); }, [](Vertex) {});
    ends.push_back(order.size());
  }
  std::vector<std::vector<std::uint64_t>> components;
  components.reserve(ends.size());
  const std::span<const Vertex> walked(order);
  std::size_t begin = 0;
  for (std::size_t end : ends) {
    components.push_back(adjacency_.names(walked.subspan(begin, end - begin)));
    begin = end;
  }
  return components;
}

}  // namespace quillmere::graphs
