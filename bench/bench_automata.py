import functools
import random
import string

import networkx as nx

import quillmere
from run import Case
from support import as_re

State, Symbol, NFA = quillmere.State, quillmere.Symbol, quillmere.NFA


class Thompson:
    """Thompson's construction over a counter of states; a label of None is ε."""

    def __init__(self):
        self.transitions = []
        self.count = 0

    def state(self):
        self.count += 1
        return self.count - 1

    def char(self, c):
        start, end = self.state(), self.state()
        self.transitions.append((start, c, end))
        return start, end

    def either(self, left, right):
        start, end = self.state(), self.state()
        self.transitions += [(start, None, left[0]), (start, None, right[0]),
                             (left[1], None, end), (right[1], None, end)]
        return start, end

    def star(self, inner):
        start, end = self.state(), self.state()
        self.transitions += [(start, None, inner[0]), (start, None, end),
                             (inner[1], None, inner[0]), (inner[1], None, end)]
        return start, end

    def then(self, *parts):
        for left, right in zip(parts, parts[1:]):
            self.transitions.append((left[1], None, right[0]))
        return parts[0][0], parts[-1][1]


def a_fifth_from_the_end():
    """(a|b)*a(a|b){4}: the fifth character from the end is an a."""
    t = Thompson()
    a_or_b = lambda: t.either(t.char("a"), t.char("b"))
    start, end = t.then(t.star(a_or_b()), t.char("a"), *(a_or_b() for _ in range(4)))
    return t.transitions, start, end


class PythonNFA:
    """The plain set-based simulation a Python program would write."""

    def __init__(self, transitions, start, accept):
        self.epsilon, self.on = {}, {}
        for source, label, target in transitions:
            if label is None:
                self.epsilon.setdefault(source, []).append(target)
            else:
                self.on.setdefault((source, label), []).append(target)
        self.start, self.accept = start, set(accept)

    def closure(self, states):
        seen, stack = set(states), list(states)
        while stack:
            for target in self.epsilon.get(stack.pop(), ()):
                if target not in seen:
                    seen.add(target)
                    stack.append(target)
        return seen

    def accepts(self, text):
        current = self.closure({self.start})
        for c in text:
            current = self.closure({t for s in current for t in self.on.get((s, c), ())})
        return not current.isdisjoint(self.accept)


def build_nfa(transitions, start, accept):
    nfa = NFA(State(start), [State(k) for k in accept])
    epsilon = Symbol.epsilon()
    for source, label, target in transitions:
        nfa.add_transition(State(source), epsilon if label is None else Symbol.char(label), State(target))
    return nfa


def lazily(build):
    """The inputs of one row, built on its first run so rows that are filtered out cost nothing."""
    return functools.cache(build)


def nfa_run_case(seed):
    @lazily
    def inputs():
        rng = random.Random(seed)
        transitions, start, end = a_fifth_from_the_end()
        texts = ["".join(rng.choice("ab") for _ in range(200)) for _ in range(1000)]
        return build_nfa(transitions, start, [end]), PythonNFA(transitions, start, [end]), texts

    def ours():
        nfa, _, texts = inputs()
        return [nfa.is_accepted(s) for s in texts]

    def peer():
        _, nfa, texts = inputs()
        return [nfa.accepts(s) for s in texts]

    return Case("NFA.is_accepted Thompson 1000x200", ours, peer, "set-based Python NFA", repeats=3)


def closure_cases(seed):
    rng = random.Random(seed)
    n = 100_000
    graphs = {
        "chain 1e5": lambda: ([(k, k + 1) for k in range(n)], [0]),
        "random 1e5/3e5, 10 starts": lambda: ([(rng.randrange(n), rng.randrange(n)) for _ in range(3 * n)],
                                              rng.sample(range(n), 10)),
    }

    def case(name, make_graph):
        @lazily
        def inputs():
            edges, starts = make_graph()
            nfa = NFA(State(0), [])
            epsilon = Symbol.epsilon()
            for source, target in edges:
                nfa.add_transition(State(source), epsilon, State(target))
            graph = nx.DiGraph(edges)
            graph.add_nodes_from(starts)  # a start no edge touches reaches itself alone
            return nfa, [State(s) for s in starts], graph, starts

        def ours():
            nfa, given, _, _ = inputs()
            return nfa.epsilon_closure(given)

        def peer():
            _, _, graph, starts = inputs()
            reached = set()
            for s in starts:
                if s not in reached:
                    reached |= nx.descendants(graph, s) | {s}
            return reached

        return Case(f"NFA.epsilon_closure {name}", ours, peer, "networkx.descendants", repeats=5,
                    compare=lambda states, ids: len(states) == len(ids))

    return [case(name, make_graph) for name, make_graph in graphs.items()]


def same_answer(ours, peer):
    return ours == (peer is not None)


def regex_row(name, pattern, make_text, **options):
    """One pattern on one text, against re.match; the text is built on the row's first run."""
    text = lazily(make_text)
    ours, peer = quillmere.Regex(pattern), as_re(pattern)
    return Case(f"Regex.is_match {name}", lambda: ours.is_match(text()), lambda: peer.match(text()),
                "re.match (DOTALL)", compare=same_answer, **options)


def regex_cases(seed):
    @lazily
    def many():
        rng = random.Random(seed)
        elements = ["a", "b", "c", ".", "a*", "b*", ".*"]
        patterns = ["".join(rng.choice(elements) for _ in range(6)) for _ in range(100)]
        texts = ["".join(rng.choice("abc") for _ in range(rng.randint(20, 40))) for _ in range(1000)]
        return ([(quillmere.Regex(p).is_match, t) for p in patterns for t in texts],
                [(as_re(p).match, t) for p in patterns for t in texts])

    return [
        Case("Regex.is_match 1e5 calls, 6 elements", lambda: [m(t) for m, t in many()[0]],
             lambda: [m(t) is not None for m, t in many()[1]], "re.match (DOTALL)", repeats=5),
        regex_row(".*xyz on 1 MB", ".*xyz",
                  lambda: "".join(random.Random(seed).choices(string.ascii_lowercase[:23], k=10**6 - 3)) + "xyz"),
        # One long run of a star, and a ".*" that must wait for its last literal: re's own strengths.
        regex_row("a*b on 'a' * 1e6", "a*b", lambda: "a" * 10**6, target=1.5),
        regex_row(".*xyz on 'xy' * 5e5", ".*xyz", lambda: "xy" * 5 * 10**5, target=1.5),
        # Where re backtracks through every way of sharing the text among the stars.
        regex_row("a*a*a*a*a*a*c on 'a' * 50", "a*a*a*a*a*a*c", lambda: "a" * 50, target=0.01),
        regex_row(".*.*.*c on 'x' * 1000", ".*.*.*c", lambda: "x" * 1000, target=0.01),
    ]


def cases():
    return [nfa_run_case(2024), *closure_cases(2024), *regex_cases(2024)]
