# fmt: markdown
#' Title   of   the function
#'
#' @param x   A value.
#' @return   Something.
f <- function(x) x
