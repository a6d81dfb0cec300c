# The two commands of README.md: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# What each task builds and which package sets of scripts/install-deps it needs besides
# building and running; prerequisites see the values of the target asked for.
TARGETS ?=
SETS ?=

.PHONY: run test build deps bench configure clean install uninstall package

run: TARGETS = --target orvela orvela-convert
test: SETS = test
bench: SETS = bench
bench: TARGETS = --target orvela-bench
package: SETS = package

deps:
	@bash scripts/install-deps $(SETS)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) $(TARGETS) -- --no-print-directory

run: build
	@bash scripts/run

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/orvela-bench

# Stripped programs; DESTDIR, when set, is honoured.
install: build
	@bash scripts/install-tree $(BUILD) $(PREFIX)

uninstall:
	@bash scripts/uninstall-tree $(BUILD)

package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@bash scripts/check-package $(BUILD)/orvela_*.deb
	@ls $(CURDIR)/$(BUILD)/orvela_*.deb

clean:
	rm -rf $(BUILD)
