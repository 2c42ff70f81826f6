	# fmt: markdown
doc <- "
Some   *text*   here.
"

# fmt: markdown
raw <- r"(
* raw   string
)"

#| echo:   false
plot(x)
