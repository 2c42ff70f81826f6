#' Tidy a model into a data frame of its terms, with a title long enough to wrap
#'
#' `tidy()` summarises information about the components of a model. The
#' description goes on over several lines that a formatter may fill again.
#'
#' @param x An object to be converted into a tidy [tibble::tibble()].
#' @param conf.int Logical indicating whether or not to include a confidence
#'   interval in the tidied output. Defaults to `FALSE`.
#' @param ... Additional arguments. Not used. Needed to match the generic
#'   signature only.
#' @return A [tibble::tibble()] with columns:
#'   * `term`: the name of the term.
#'   * `estimate`: its estimated value, which may be long enough to wrap here.
#' @section Methods:
#' This generic has methods for many classes, listed on the package's website
#' and in the manual.
#' @seealso [glance()], [augment()]
#' @family tidiers
#' @importFrom generics tidy
#' @export
#' @examples
#' fit <- lm(mpg ~ wt,   data = mtcars)
#' tidy(fit,
#'      conf.int = TRUE)  
#'
#' # A comment in the code.
#' x <- "two  spaces"
#' @examplesIf rlang::is_installed("ggplot2")
#' ggplot2::qplot(wt, mpg,
#'   data = mtcars)
tidy <- function(x, ...) UseMethod("tidy")

#' Add two numbers
#'
#' @usage add(x,
#'     y)
#' @param x,y Numbers to add; written to fill lines at any width without
#'   losing the tags that follow them.
#' @rawRd \note{Kept   as written.}
#' @keywords internal
#' @noRd
add <- function(x, y) x + y

  #' An indented block whose description mentions an address like
  #' team@example.org and a word starting with @ like @maintainers.
  #' @rdname add
  #' @aliases plus
  plus <- add
