import random
import re
import string

import networkx as nx

import quillmere
from run import Case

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


def nfa_run_case(rng):
    transitions, start, end = a_fifth_from_the_end()
    ours, peer = build_nfa(transitions, start, [end]), PythonNFA(transitions, start, [end])
    inputs = ["".join(rng.choice("ab") for _ in range(200)) for _ in range(1000)]
    assert [ours.is_accepted(s) for s in inputs] == [peer.accepts(s) for s in inputs]
    return Case("NFA.is_accepted Thompson 1000x200", lambda: [ours.is_accepted(s) for s in inputs],
                lambda: [peer.accepts(s) for s in inputs], "set-based Python NFA", repeats=3)


def closure_cases(rng):
    cases = []
    n = 100_000
    graphs = {
        "chain 1e5": ([(k, k + 1) for k in range(n)], [0]),
        "random 1e5/3e5, 10 starts": ([(rng.randrange(n), rng.randrange(n)) for _ in range(3 * n)],
                                      rng.sample(range(n), 10)),
    }
    for name, (edges, starts) in graphs.items():
        nfa = NFA(State(0), [])
        epsilon = Symbol.epsilon()
        for source, target in edges:
            nfa.add_transition(State(source), epsilon, State(target))
        graph = nx.DiGraph(edges)
        given = [State(s) for s in starts]

        def peer(graph=graph, starts=starts):
            reached = set()
            for s in starts:
                if s not in reached:
                    reached |= nx.descendants(graph, s) | {s}
            return reached

        assert len(nfa.epsilon_closure(given)) == len(peer())
        cases.append(Case(f"NFA.epsilon_closure {name}", lambda nfa=nfa, given=given: nfa.epsilon_closure(given),
                          peer, "networkx.descendants", repeats=5))
    return cases


def as_re(pattern):
    out, i = [], 0
    while i < len(pattern):
        atom = "." if pattern[i] == "." else re.escape(pattern[i])
        starred = i + 1 < len(pattern) and pattern[i + 1] == "*"
        out.append(atom + "*" if starred else atom)
        i += 2 if starred else 1
    return re.compile("".join(out), re.DOTALL)


def regex_cases(rng):
    elements = ["a", "b", "c", ".", "a*", "b*", ".*"]
    patterns = ["".join(rng.choice(elements) for _ in range(6)) for _ in range(100)]
    texts = ["".join(rng.choice("abc") for _ in range(rng.randint(20, 40))) for _ in range(1000)]
    ours = [(quillmere.Regex(p).is_match, t) for p in patterns for t in texts]
    peer = [(as_re(p).match, t) for p in patterns for t in texts]
    assert [m(t) for m, t in ours] == [m(t) is not None for m, t in peer]

    filler = "".join(rng.choice(string.ascii_lowercase[:23]) for _ in range(10**6 - 3))
    long_text = filler + "xyz"
    long_ours, long_peer = quillmere.Regex(".*xyz"), as_re(".*xyz")
    assert long_ours.is_match(long_text) and long_peer.match(long_text)
    return [
        Case("Regex.is_match 1e5 calls, 6 elements", lambda: [m(t) for m, t in ours],
             lambda: [m(t) for m, t in peer], "re.match (DOTALL)", repeats=5),
        Case("Regex.is_match .*xyz on 1 MB", lambda: long_ours.is_match(long_text),
             lambda: long_peer.match(long_text), "re.match (DOTALL)"),
    ]


def cases():
    rng = random.Random(2024)
    return [nfa_run_case(rng), *closure_cases(rng), *regex_cases(rng)]
