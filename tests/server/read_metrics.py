#!/usr/bin/python3
"""Reads Prometheus's text exposition on standard input with Prometheus's own Python
parser and prints each sample as one JSON object a line (family, type, name, labels,
value); exits non-zero when the text does not parse."""
import json
import sys

from prometheus_client.parser import text_string_to_metric_families

for family in text_string_to_metric_families(sys.stdin.read()):
    for sample in family.samples:
        print(json.dumps({"family": family.name, "type": family.type, "name": sample.name,
                          "labels": sample.labels, "value": sample.value}))
