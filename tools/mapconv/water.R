# Writes the inland water the map converter adds to the maps: the lakes and the major rivers of
# the R map databases, one polyline a line, "lake" or "river" and then "lon,lat" pairs (degrees,
# east positive). Run: Rscript tools/mapconv/water.R > water.txt
suppressPackageStartupMessages({
  library(maps)
  library(mapdata)
})

write_lines <- function(kind, m) {
  breaks <- c(0, which(is.na(m$x)), length(m$x) + 1)
  for (k in seq_len(length(breaks) - 1)) {
    idx <- seq.int(breaks[k] + 1, length.out = breaks[k + 1] - breaks[k] - 1)
    if (length(idx) < 2) next
    cat(kind, paste(sprintf("%.4f,%.4f", m$x[idx], m$y[idx]), collapse = " "), "\n")
  }
}

write_lines("lake", map("lakes", plot = FALSE))
write_lines("river", map("rivers", plot = FALSE))
