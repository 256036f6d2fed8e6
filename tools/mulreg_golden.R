#!/usr/bin/env Rscript
# Writes the golden cases of the stepwise regression tests into
# tests/data/mulreg/. Developer tool only: the tests read the committed CSV
# files and need no R. Needs the Debian packages r-base-core and r-cran-leaps.
#
#   Rscript tools/mulreg_golden.R            (from the repository root)
#
# Files (no headers, one table row per line):
#   factors.csv            200 x 60 continuous factors (4 decimals)
#   targets.csv            200 x 4 targets: continuous, continuous, 0/1, 0/1
#   collinear_factors.csv  200 x 16 count factors with duplicate and collinear
#                          columns (see below)
#   collinear_targets.csv  200 x 3 targets: continuous, 0/1, continuous
#   expected.csv           case,target,field,index,value with the fields
#                          order (entry order, 0-based factor columns, kmax of
#                          them), k (chosen model size), coef (k), intercept,
#                          stepr (R after each of the first k steps)
#
# The model: forward stepwise least squares with an intercept; each step takes
# the candidate with the largest multiple R (= smallest RSS), the size is the
# first minimum of n ln(RSS/n) + 2 (k + 1) over steps 1..kmax.
# Cases without ties take the entry order from leaps::regsubsets (forward) and
# check it against the loop below. Cases with duplicate or collinear columns
# take it from the loop alone: it follows the program's own candidate order
# (the column swaps of every step), gives a rank-deficient candidate R = 0,
# and breaks exact ties by the first in that order. Coefficients come from lm.
suppressMessages(library(leaps))

out <- "tests/data/mulreg"
dir.create(out, recursive = TRUE, showWarnings = FALSE)
set.seed(20261217)
n <- 200

write_table <- function(m, name) {
  write.table(m, file.path(out, name), sep = ",", row.names = FALSE, col.names = FALSE)
}

# --- data -------------------------------------------------------------------
X <- matrix(round(rnorm(n * 60), 4), n, 60)
noise <- function(s) rnorm(n, sd = s)
t1 <- round(2 + 1.0 * X[, 4] - 0.8 * X[, 12] + 0.6 * X[, 26] + 0.4 * X[, 8] +
            0.3 * X[, 31] + 0.25 * X[, 19] + 0.5 * X[, 46] + noise(1), 4)
t2 <- round(-1 + 0.3 * X[, 6] + 0.25 * X[, 34] + 0.2 * X[, 51] + noise(1), 4)
t3 <- as.numeric(0.9 * X[, 3] - 0.7 * X[, 21] + 0.5 * X[, 39] + 0.4 * X[, 10] +
                 0.4 * X[, 55] + noise(1) > 0)
t4 <- as.numeric(-1.2 + 0.6 * X[, 15] + 0.4 * X[, 28] + noise(1) > 0)
Y <- cbind(t1, t2, t3, t4)

# Count factors (1-based columns here): 13 repeats 5, 4 repeats 11 (the copy
# sits before its original), 14 is the sum of 2 and 7, 15 is constant and 16
# repeats 10. Target 3 enters column 3 first; that step moves the last column
# (16) before column 10, so the copy wins the tie of the second step.
C <- matrix(rpois(n * 16, 2), n, 16)
C[, 13] <- C[, 5]
C[, 4] <- C[, 11]
C[, 14] <- C[, 2] + C[, 7]
C[, 15] <- 3
C[, 16] <- C[, 10]
c1 <- round(1 + 0.8 * C[, 5] + 0.6 * C[, 11] - 0.5 * C[, 2] - 0.5 * C[, 7] +
            0.3 * C[, 8] + 0.2 * C[, 1] + noise(1), 4)
c2 <- as.numeric(0.5 * C[, 11] - 0.4 * C[, 14] + 0.3 * C[, 9] + noise(1) > 0)
c3 <- round(1.5 * C[, 3] + 0.8 * C[, 10] + 0.3 * C[, 6] + noise(1), 4)
CY <- cbind(c1, c2, c3)

write_table(X, "factors.csv")
write_table(Y, "targets.csv")
write_table(C, "collinear_factors.csv")
write_table(CY, "collinear_targets.csv")

# --- the stepwise rule --------------------------------------------------------
# R of the model with the given columns; 0 when lm finds them rank deficient.
model_r <- function(x, y, cols) {
  fit <- lm(y ~ x[, cols, drop = FALSE])
  if (fit$rank < length(cols) + 1) return(list(r = 0, rss = NA))
  list(r = sqrt(var(fitted(fit)) / var(y)), rss = sum(residuals(fit)^2))
}

# Forward steps in the program's candidate order. Returns the entry order and,
# per step, the smallest relative gap between the winner's R and any other
# candidate's (to keep near ties out of the golden cases).
program_steps <- function(x, y, kmax) {
  p <- ncol(x)
  ord <- seq_len(p)
  entered <- integer(0)
  gaps <- numeric(0)
  for (i in seq_len(kmax)) {
    r <- numeric(p)
    for (j in i:p) {
      if (j != i) { t <- ord[i]; ord[i] <- ord[j]; ord[j] <- t }
      r[j] <- model_r(x, y, ord[1:i])$r
    }
    best <- i - 1 + which.max(r[i:p])
    others <- r[i:p][-(best - i + 1)]
    exact_ties <- sum(others == r[best])
    near <- others[others != r[best]]
    gaps <- c(gaps, if (length(near)) min(abs(r[best] - near)) / r[best] else Inf)
    if (best != p) { t <- ord[i]; ord[i] <- ord[best + 1]; ord[best + 1] <- t }
    entered <- c(entered, ord[i])
  }
  list(order = entered, gap = min(gaps))
}

leaps_order <- function(x, y, kmax) {
  rs <- regsubsets(x = x, y = y, method = "forward", nvmax = kmax, intercept = TRUE)
  w <- summary(rs)$which[, -1, drop = FALSE]
  entered <- integer(0)
  for (s in seq_len(kmax)) entered <- c(entered, setdiff(which(w[s, ]), entered))
  entered
}

rows <- list()
emit <- function(case, target, field, index, value) {
  rows[[length(rows) + 1]] <<- sprintf("%s,%d,%s,%d,%.17g", case, target, field, index, value)
}

run_case <- function(case, x, Y, kmax, use_leaps) {
  for (t in seq_len(ncol(Y))) {
    y <- Y[, t]
    steps <- program_steps(x, y, kmax)
    if (steps$gap < 1e-9) stop(sprintf("%s target %d: near tie in R (%g)", case, t, steps$gap))
    ord <- steps$order
    if (use_leaps) {
      lo <- leaps_order(x, y, kmax)
      if (!identical(as.integer(lo), as.integer(ord))) {
        stop(sprintf("%s target %d: leaps %s, program rule %s", case, t,
                     paste(lo, collapse = " "), paste(ord, collapse = " ")))
      }
    }
    rss <- sapply(seq_len(kmax), function(s) {
      m <- model_r(x, y, ord[1:s])
      if (is.na(m$rss)) Inf else m$rss
    })
    aic <- ifelse(is.finite(rss), n * log(rss / n) + 2 * (seq_len(kmax) + 1), .Machine$double.xmax)
    k <- which.min(aic)
    others <- aic[-k]
    if (length(others) && min(others - aic[k]) < 1e-6) stop(sprintf("%s target %d: near tie in AIC", case, t))
    fit <- lm(y ~ x[, ord[1:k], drop = FALSE])
    b <- coef(fit)
    for (s in seq_len(kmax)) emit(case, t - 1, "order", s - 1, ord[s] - 1)
    emit(case, t - 1, "k", 0, k)
    emit(case, t - 1, "intercept", 0, b[1])
    for (s in seq_len(k)) emit(case, t - 1, "coef", s - 1, b[s + 1])
    for (s in seq_len(k)) emit(case, t - 1, "stepr", s - 1, model_r(x, y, ord[1:s])$r)
    cat(sprintf("%s target %d: k = %d, order %s\n", case, t - 1, k, paste(ord - 1, collapse = " ")))
  }
}

run_case("p40k3", X[, 1:40], Y, 3, TRUE)
run_case("p40k20", X[, 1:40], Y, 20, TRUE)
run_case("p60k3", X, Y, 3, TRUE)
run_case("collinear", C, CY, 6, FALSE)

writeLines(c("case,target,field,index,value", unlist(rows)), file.path(out, "expected.csv"))
