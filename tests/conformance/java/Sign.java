// Signs documents with Apache Santuario, for the checks of the control's
// Verify on signatures that it did not make. Reads jobs from standard input,
// one a line, TAB-separated:
//   <id> <input> <output> <reference> <canonicalization> <signature method> <digest method>
//   <PKCS#8 key, DER> <certificates, PEM, comma-separated, the signer's first> <key info> <prefix list>
// reference: "" (the whole document, enveloped), "#id" (that element,
// enveloped) or "enveloping" (the input's root in an Object of the Signature,
// which is the output's root); key info: keyvalue, x509, both or chain.
// Writes <id> TAB <pass|fail> TAB <why> for each. An enveloped Signature
// goes in as the root's last child, and the output is the input's text with
// it put in front of the root's end tag, so that the rest stays as written.
import java.io.BufferedReader;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.security.KeyFactory;
import java.security.PrivateKey;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.security.spec.PKCS8EncodedKeySpec;
import javax.xml.parsers.DocumentBuilderFactory;
import org.apache.xml.security.Init;
import org.apache.xml.security.keys.content.X509Data;
import org.apache.xml.security.signature.ObjectContainer;
import org.apache.xml.security.signature.XMLSignature;
import org.apache.xml.security.transforms.Transforms;
import org.apache.xml.security.transforms.params.InclusiveNamespaces;
import org.apache.xml.security.utils.Constants;
import org.apache.xml.security.utils.ElementProxy;
import org.apache.xml.security.utils.XMLUtils;
import org.w3c.dom.Document;
import org.w3c.dom.Element;

public final class Sign {
    public static void main(String[] args) throws Exception {
        Init.init();
        // The Signature in the default namespace, as the control writes it:
        // the tampering of the checks finds it by that start tag.
        ElementProxy.setDefaultPrefix(Constants.SignatureSpecNS, "");
        BufferedReader jobs = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = jobs.readLine()) != null; ) {
            String[] job = line.split("\t", -1);
            String result;
            try {
                sign(job);
                result = "pass\t";
            } catch (Exception e) {
                result = "fail\t" + e.toString().replace('\n', ' ');
            }
            System.out.println(job[0] + "\t" + result);
        }
    }

    private static void sign(String[] job) throws Exception {
        String input = job[1], output = job[2], reference = job[3];
        String canonicalization = job[4], method = job[5], digest = job[6];
        PrivateKey key = privateKey(job[7], method);
        X509Certificate[] certificates = certificates(job[8]);
        String keyInfo = job[9], prefixList = job[10];

        DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
        factory.setNamespaceAware(true);
        factory.setFeature("http://apache.org/xml/features/nonvalidating/load-external-dtd", false);
        Document original = factory.newDocumentBuilder().parse(new File(input));
        boolean enveloping = reference.equals("enveloping");
        Document document = enveloping ? factory.newDocumentBuilder().newDocument() : original;
        Verify.registerIds(original.getDocumentElement());

        XMLSignature signature = new XMLSignature(document, "", method, canonicalization);
        Transforms transforms = new Transforms(document);
        String uri = reference;
        if (enveloping) {
            ObjectContainer object = new ObjectContainer(document);
            object.setId("object");
            object.appendChild(document.importNode(original.getDocumentElement(), true));
            signature.appendObject(object);
            document.appendChild(signature.getElement());
            uri = "#object";
        } else {
            original.getDocumentElement().appendChild(signature.getElement());
            transforms.addTransform(Transforms.TRANSFORM_ENVELOPED_SIGNATURE);
        }
        transforms.addTransform(canonicalization);
        if (!prefixList.isEmpty()) {
            Element last = (Element) transforms.item(transforms.getLength() - 1).getElement();
            last.appendChild(new InclusiveNamespaces(document, prefixList).getElement());
        }
        signature.addDocument(uri, transforms, digest);
        if (keyInfo.equals("keyvalue") || keyInfo.equals("both"))
            signature.addKeyInfo(certificates[0].getPublicKey());
        if (keyInfo.equals("x509") || keyInfo.equals("both")) {
            signature.addKeyInfo(certificates[0]);
        } else if (keyInfo.equals("chain")) {
            X509Data data = new X509Data(document);
            for (X509Certificate certificate : certificates)
                data.addCertificate(certificate);
            signature.getKeyInfo().add(data);
        }
        signature.sign(key);

        ByteArrayOutputStream written = new ByteArrayOutputStream();
        if (enveloping) {
            XMLUtils.outputDOM(document, written);
            Files.write(Paths.get(output), written.toByteArray());
        } else {
            XMLUtils.outputDOM(signature.getElement(), written, false);
            String text = new String(Files.readAllBytes(Paths.get(input)), StandardCharsets.UTF_8);
            int rootEnd = text.lastIndexOf("</");
            String signed = text.substring(0, rootEnd) + written.toString(StandardCharsets.UTF_8.name())
                            + text.substring(rootEnd);
            Files.write(Paths.get(output), signed.getBytes(StandardCharsets.UTF_8));
        }
    }

    private static PrivateKey privateKey(String file, String method) throws Exception {
        byte[] der = Files.readAllBytes(Paths.get(file));
        return KeyFactory.getInstance(method.contains("ecdsa") ? "EC" : "RSA")
            .generatePrivate(new PKCS8EncodedKeySpec(der));
    }

    private static X509Certificate[] certificates(String files) throws Exception {
        String[] names = files.split(",");
        X509Certificate[] certificates = new X509Certificate[names.length];
        for (int i = 0; i < names.length; ++i)
            try (InputStream pem = new FileInputStream(names[i])) {
                certificates[i] = (X509Certificate) CertificateFactory.getInstance("X.509").generateCertificate(pem);
            }
        return certificates;
    }
}
