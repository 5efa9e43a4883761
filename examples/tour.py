"""A short tour of quillmere: run it after installing."""

import quillmere

print("quillmere exports", len(quillmere.__all__), "names")

stack = quillmere.StackF64()
for value in (1, 2.5, 1e16):
    stack.push(value)
stack.print()  # Stack: [1.0, 2.5, 1e16]
print("pop ->", stack.pop(), "size ->", stack.size())
