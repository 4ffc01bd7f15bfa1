# Sourced by benchmarks/run.sh with $root, $work, $key and $cert set: builds
# the peers that time themselves inside their own processes (Apache Santuario,
# Mono's SignedXml) into $work/peers, converts the test key for them, and
# offers `peer_ms <santuario|mono> <document> <runs> <signed output>` and
# `peer_verify_ms santuario <signed document> <runs>`.
peers="$work/peers"
mkdir -p "$peers"
# Both read the key and certificate as PKCS#12; Mono does not read OpenSSL 3's
# default protection (AES, PBKDF2), so the older SHA-1 and 3DES one.
openssl pkcs12 -export -inkey "$key" -in "$cert" -passout pass:bench -out "$peers/key.p12" \
  -keypbe PBE-SHA1-3DES -certpbe PBE-SHA1-3DES -macalg sha1
available=" "
if command -v javac >/dev/null && command -v java >/dev/null && [[ -f /usr/share/java/xmlsec.jar ]]; then
  javac -nowarn -d "$peers" -cp /usr/share/java/xmlsec.jar "$root/benchmarks/peers/SantuarioSign.java" \
    "$root/benchmarks/peers/SantuarioVerify.java" "$root/benchmarks/peers/WarmTimer.java"
  available+="santuario "
fi
if command -v mcs >/dev/null && command -v mono >/dev/null; then
  mcs -nologo -out:"$peers/MonoSign.exe" -r:System.Security.dll -r:System.Xml.dll "$root/benchmarks/peers/MonoSign.cs"
  available+="mono "
fi

santuario() {  # class arguments...
  local jars=/usr/share/java
  java -Xmx2g -cp "$peers:$jars/xmlsec.jar:$jars/commons-codec.jar:$jars/slf4j-api.jar:$jars/slf4j-nop.jar" "$@"
}

santuario_sign() {  # document runs output
  santuario SantuarioSign "$1" "$peers/key.p12" bench "$2" "$3"
}

santuario_verify() {  # signed-document runs
  santuario SantuarioVerify "$1" "$2"
}

mono_sign() {  # document runs output
  mono "$peers/MonoSign.exe" "$1" "$peers/key.p12" bench "$2" "$3"
}

# The peer's median in milliseconds, or "-" when its tools are missing or it failed.
peer_ms() {  # peer document runs output
  local line
  if [[ $available != *" $1 "* ]]; then
    echo -
  elif line="$("$1_sign" "$2" "$3" "$4")" && [[ $line == sign_ms=* ]]; then
    line="${line#sign_ms=}"
    echo "${line%% *}"
  else
    echo "warning: $1 could not sign $2" >&2
    echo -
  fi
}

peer_verify_ms() {  # peer signed-document runs
  local line
  if [[ $available != *" $1 "* ]]; then
    echo -
  elif line="$("$1_verify" "$2" "$3")" && [[ $line == verify_ms=* ]]; then
    line="${line#verify_ms=}"
    echo "${line%% *}"
  else
    echo "warning: $1 could not verify $2" >&2
    echo -
  fi
}
