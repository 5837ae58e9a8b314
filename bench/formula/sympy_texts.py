#!/usr/bin/python3
"""Prints SymPy's first and second derivative of the initial formula, as the formula benchmarks
hand them to muParser (formula_bench_texts.h): "**" becomes "^". Needs python3-sympy
(scripts/setup --bench); the benchmarks themselves do not."""
import sympy

x = sympy.symbols("x")
position = 30000 * sympy.sin(2 * sympy.pi * x / 10000)
for order in (1, 2):
    print(str(sympy.diff(position, x, order)).replace("**", "^"))
