# Warnings on everywhere; no fast-math anywhere: the game relies on IEEE floating point.
add_compile_options(-Wall -Wextra -fno-fast-math)
