# Long chunk headers formatted into "#|" option lines give knitr the same
# options as the header did. knitr only parses the options here; no chunk is
# run. Values that are R code (names, calls) are evaluated in an environment
# holding the few names the headers below use, so that a name written as
# "!expr" compares by what it stands for, as it does when knitr runs.
# Usage: Rscript knitr_chunk_options.R TOVRIN_BINARY
# Exit status 77 means skipped (knitr or its option readers missing).

args <- commandArgs(trailingOnly = TRUE)
tovrin <- args[1]

if (!requireNamespace("knitr", quietly = TRUE)) {
  cat("skipped: the R package knitr is not installed\n")
  quit(status = 77)
}
knitr_ns <- asNamespace("knitr")
if (!exists("parse_params", knitr_ns) || !exists("partition_chunk", knitr_ns)) {
  cat("skipped: this knitr has no parse_params or partition_chunk to read options with\n")
  quit(status = 77)
}
parse_params <- get("parse_params", knitr_ns)
partition_chunk <- get("partition_chunk", knitr_ns)

# The option part of each header (after "r, "). Every one is longer than the
# wrap column used below, so each is rewritten unless a value cannot be.
rewritten_headers <- c(
  "echo=F, fig.width=w",
  "echo=TRUE, eval=T, include=FALSE, message=F, warning=NULL",
  "fig.width=7, fig.height=5.5, dpi=-3, out.width=x/2, fig.asp=1e3, m=0",
  "a=010, b=.5, c=5., d=1234567890, e=0x10, f=7L, g=+3, h=NA, i=Inf",
  "a=c(1), b=1:3, c=-x, d=yes, e=false, f=lst$item, g=x^2, h=-12.25"
)
kept_headers <- c(
  "echo=FALSE, fig.cap=\"A caption\"",
  "echo=F, b=!x",
  "echo=F, n=0"
)
headers <- c(rewritten_headers, kept_headers)

work <- tempfile("knitr-options-")
dir.create(work)
on.exit(unlink(work, recursive = TRUE), add = TRUE)
path <- file.path(work, "chunks.Rmd")
chunks <- vapply(headers, function(h) paste0("```{r, ", h, "}\n1 + 1\n```\n"), "")
writeLines(paste(chunks, collapse = "\n"), path, sep = "")

# An R chunk's opener is tidied only once the chunk's formatter (air) has
# answered; a stand-in that gives the code back unchanged takes its place.
bin <- file.path(work, "bin")
dir.create(bin)
writeLines(c("#!/bin/sh", "cat"), file.path(bin, "air"))
Sys.chmod(file.path(bin, "air"), "755")
Sys.setenv(PATH = paste(bin, Sys.getenv("PATH"), sep = .Platform$path.sep))

status <- system2(tovrin, c("format", "--wrap", "20", path))
if (status != 0) {
  cat("tovrin format failed with status", status, "\n")
  quit(status = 1)
}
out <- readLines(path)

# The opener line of each chunk and the "#|" lines right below it.
openers <- grep("^```\\{", out)
if (length(openers) != length(headers)) {
  cat("expected", length(headers), "chunks, found", length(openers), "\n")
  quit(status = 1)
}

scope <- new.env(parent = baseenv())
assign("w", 3, scope)
assign("x", 4, scope)
assign("yes", "y", scope)
assign("false", "no", scope)
assign("lst", list(item = 2), scope)

value_of <- function(v) {
  if (is.expression(v)) v <- v[[1]]
  if (is.symbol(v) || is.call(v)) eval(v, scope) else v
}

options_of <- function(params) {
  params <- params[setdiff(names(params), "label")]
  params[order(names(params))]
}

failures <- 0
fail <- function(...) {
  cat(..., "\n", sep = "")
  failures <<- failures + 1
}

for (i in seq_along(headers)) {
  header <- headers[i]
  opener <- out[openers[i]]
  if (header %in% kept_headers) {
    if (opener != paste0("```{r, ", header, "}")) {
      fail("header {r, ", header, "} should stay as read, got: ", opener)
    }
    next
  }
  if (opener != "```{r}") {
    fail("header {r, ", header, "} was not rewritten: ", opener)
    next
  }
  lines <- character()
  j <- openers[i] + 1
  while (j <= length(out) && startsWith(out[j], "#|")) {
    lines <- c(lines, out[j])
    j <- j + 1
  }
  from_header <- options_of(parse_params(header))
  from_lines <- options_of(partition_chunk("r", c(lines, "1 + 1"))$options)
  if (!identical(names(from_header), names(from_lines))) {
    fail("{r, ", header, "}: option names differ: ",
         paste(names(from_header), collapse = " "), " / ", paste(names(from_lines), collapse = " "))
    next
  }
  for (name in names(from_header)) {
    a <- value_of(from_header[[name]])
    b <- value_of(from_lines[[name]])
    if (!isTRUE(all.equal(a, b)) || is.logical(a) != is.logical(b)) {
      fail("{r, ", header, "}: option ", name, ": header gives ", deparse(a),
           ", option lines give ", deparse(b), " (", paste(lines, collapse = " | "), ")")
    }
  }
}

if (failures > 0) quit(status = 1)
cat("knitr reads the same options from", length(rewritten_headers), "rewritten headers\n")
